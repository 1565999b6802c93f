// The eight accessories the service starts with.
#include "connectivity_stub/control.h"

namespace connectivity_stub {
namespace {

// An accessory with its identity, name, protocol and category; everything else as declared.
Accessory Make(std::string identity, std::string name, std::string protocol, std::string category) {
  // Taking the strings by value and moving them means each literal argument is built once into the
  // parameter and then moved into its field; every other field keeps the default from Accessory's
  // declaration.
  Accessory a;
  a.identity = std::move(identity);
  a.name = std::move(name);
  a.protocol = std::move(protocol);
  a.category = std::move(category);
  return a;
}

}  // namespace

// Builds the eight accessories in a fixed order and returns them by value; each push_back copies
// the local, so later changes to a local would not reach the vector.
std::vector<Accessory> Fixture() {
  std::vector<Accessory> all;

  // Starts paired and connected, with an update pending: if dfuFails is false, StartDfu's finish
  // step installs the non-empty availableFirmwareVersion, moving firmwareVersion from 1.2.3 to
  // 1.3.0.
  Accessory rc = Make("rc-0001", "Living Room Remote", "BLUETOOTH", "REMOTE_CONTROLLER");
  rc.capabilities = {"IR_BLAST", "POINTING"};
  rc.associated = true;
  rc.connected = true;
  rc.lastAssociation = {1700000000, 0};
  // Instants are seconds plus nanoseconds: 1700000500 s and 250000000 ns is a quarter second past
  // that second, and 500 s after lastAssociation.
  rc.lastConnected = {1700000500, 250000000};
  rc.lastDisconnected = {1699990000, 0};
  rc.batteryLevel = 87;
  rc.firmwareVersion = "1.2.3";
  rc.availableFirmwareVersion = "1.3.0";
  rc.serialNumber = "RC0001SN9876";
  rc.skuId = "RC-SKU-1";
  rc.vendorId = 4660;
  rc.productId = 1;
  rc.macAddress = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  rc.interfaceLevel = 3;
  rc.icon.orvia = true;
  rc.pairingVariant = "CONSENT";
  rc.forcedDfu = true;
  all.push_back(rc);

  // COMPARE pairing: SendResponse judges it on response.accept alone, and pairingKey only goes
  // into the request. Because dfuFails is set, every update delivers onFailed and leaves 2.0.0
  // installed.
  Accessory gp = Make("gp-0002", "Player 1 Pad", "BLUETOOTH", "GAME_CONTROLLER");
  gp.capabilities = {"POINTING"};
  gp.discoverable = true;
  gp.batteryLevel = 54;
  gp.firmwareVersion = "2.0.0";
  gp.availableFirmwareVersion = "2.1.0";
  gp.serialNumber = "GP0002SN1234";
  gp.skuId = "GP-SKU-2";
  gp.vendorId = 1356;
  gp.productId = 2508;
  gp.macAddress = {0x00, 0x05, 0x10, 0xA0, 0xB1, 0xC2};
  gp.interfaceLevel = 2;
  gp.pairingVariant = "COMPARE";
  gp.pairingKey = "482913";
  gp.dfuFails = true;
  gp.forcedDfu = true;
  all.push_back(gp);

  // A long identity, and a name with embedded quotes and escaped non-ASCII bytes. DISPLAY is
  // checked by key: a response succeeds only with variant DISPLAY and key 1234, which equals
  // expectedKey.
  Accessory hs = Make("hs-0003-a-very-long-identity-string", "Casque \"\xC3\x89mile\" Pro", "BLUETOOTH", "AUDIO_VIDEO");
  hs.capabilities = {"AUDIO_SINK", "AUDIO_SOURCE", "CALL_CLIENT"};
  hs.discoverable = true;
  hs.batteryLevel = 100;
  hs.firmwareVersion = "5.4";
  hs.serialNumber = "HS3";
  hs.vendorId = 2;
  hs.productId = 3;
  hs.macAddress = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  hs.pairingVariant = "DISPLAY";
  hs.pairingKey = "1234";
  hs.expectedKey = "1234";
  all.push_back(hs);

  Accessory kb = Make("kb-0004", "USB Keyboard", "USB", "PERIPHERAL");
  kb.capabilities = {"KEYBOARD"};
  kb.associated = true;
  kb.connected = true;
  kb.lastAssociation = {1690000000, 0};
  kb.lastConnected = {1690000000, 0};
  kb.firmwareVersion = "0.9";
  kb.serialNumber = "KB4";
  kb.vendorId = 1133;
  kb.productId = 49948;
  kb.usbPath = "/dev/bus/usb/001/004";
  kb.interfaceLevel = 3;  // configuration without an icon feature
  all.push_back(kb);

  // INPUT pairing with no pairingKey set; the response must carry key 246810 to match expectedKey.
  Accessory ph = Make("ph-0005", "Pocket Phone", "BLUETOOTH", "PHONE");
  ph.capabilities = {"CALL_GATEWAY", "PHONEBOOK_SERVER", "MESSAGING_SERVER"};
  ph.discoverable = true;
  ph.batteryLevel = 31;
  ph.firmwareVersion = "14.1";
  ph.serialNumber = "PH0005";
  ph.vendorId = 76;
  ph.productId = 5;
  ph.macAddress = {0x5A, 0x00, 0x00, 0x00, 0x00, 0x05};
  ph.pairingVariant = "INPUT";
  ph.expectedKey = "246810";
  all.push_back(ph);

  // The only accessory here that sets autopairTarget. While associated stays unset,
  // AutoPairCandidate picks it, and a completed autopair step marks it associated through
  // MarkPaired.
  Accessory toy = Make("toy-0006", "Bear; Toy:1", "BLUETOOTH", "TOY");
  toy.discoverable = true;
  toy.autopairTarget = true;
  toy.batteryLevel = 12;
  toy.firmwareVersion = "1.0";
  toy.serialNumber = "TOY6";
  toy.vendorId = 6;
  toy.productId = 6;
  toy.macAddress = {0x70, 0x70, 0x70, 0x00, 0x00, 0x06};
  toy.pairingVariant = "CONSENT";
  all.push_back(toy);

  // Listed compares exact strings, so a search whose protocols list holds neither ZIGBEE nor ANY
  // leaves this accessory out. PASSKEY_ENTRY is checked by key against an expectedKey that is not
  // set here.
  Accessory odd = Make("odd-0007", "Odd Thing", "ZIGBEE", "DRONE");
  odd.capabilities = {"TELEPATHY", "KEYBOARD"};
  odd.discoverable = true;
  odd.firmwareVersion = "7";
  odd.serialNumber = "ODD7";
  odd.vendorId = -1;
  odd.productId = 7;
  odd.pairingVariant = "PASSKEY_ENTRY";
  all.push_back(odd);

  // A USB game controller that is associated but not set connected; lastDisconnected comes 900 s
  // and 500 ns after lastAssociation.
  Accessory stick = Make("usb-gc-0008", "Arcade Stick", "USB", "GAME_CONTROLLER");
  stick.capabilities = {"POINTING"};
  stick.associated = true;
  stick.lastAssociation = {1695000000, 0};
  stick.lastDisconnected = {1695000900, 500};
  stick.firmwareVersion = "3.3";
  stick.serialNumber = "GC8";
  stick.vendorId = 3853;
  stick.productId = 8;
  stick.usbPath = "/dev/bus/usb/002/008";
  all.push_back(stick);

  return all;
}

}  // namespace connectivity_stub
