'use strict';
// The stand-in connectivity service's control from JavaScript (connectivity_control.node),
// and how a program finds the service: CONNECTIVITY_CONTROL and CONNECTIVITY_SERVICE name
// the built files (set by the CTest registration).
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { runChild, loadControl } = require('./support/bridge');

const sim = loadControl();

const FIXTURE = [
  'rc-0001', 'gp-0002', 'hs-0003-a-very-long-identity-string', 'kb-0004', 'ph-0005', 'toy-0006', 'odd-0007',
  'usb-gc-0008',
];

test('install puts the eight accessories in place, which can be changed, added and removed', () => {
  sim.install({ testClock: true });
  assert.deepEqual(sim.accessories().map((a) => a.identity), FIXTURE);
  assert.deepEqual(sim.fixture().map((a) => a.identity), FIXTURE);
  const rc = sim.findAccessory('rc-0001');
  assert.deepEqual(
    {
      name: rc.name, protocol: rc.protocol, category: rc.category, associated: rc.associated, connected: rc.connected,
      macAddress: rc.macAddress, firmwareVersion: rc.firmwareVersion, available: rc.availableFirmwareVersion,
      serialNumber: rc.serialNumber, batteryLevel: rc.batteryLevel, interfaceLevel: rc.interfaceLevel, icon: rc.icon,
      pairingVariant: rc.pairingVariant, lastConnected: rc.lastConnected,
    },
    {
      name: 'Living Room Remote', protocol: 'BLUETOOTH', category: 'REMOTE_CONTROLLER', associated: true,
      connected: true, macAddress: [0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f], firmwareVersion: '1.2.3', available: '1.3.0',
      serialNumber: 'RC0001SN9876', batteryLevel: 87, interfaceLevel: 3,
      icon: { orvia: true, mic: false, orviaMic: false }, pairingVariant: 'CONSENT',
      lastConnected: { seconds: 1700000500, nanoseconds: 250000000 },
    });
  assert.equal(sim.findAccessory('hs-0003-a-very-long-identity-string').name, 'Casque "Émile" Pro');
  assert.equal(sim.findAccessory('toy-0006').name, 'Bear; Toy:1');
  assert.equal(sim.findAccessory('kb-0004').macAddress, null);
  assert.equal(sim.findAccessory('nothing'), null);

  // Any bytes: invalid UTF-8 reads back with U+FFFD in place.
  sim.putAccessory({ identity: 'rc-0001', name: Buffer.from([0x42, 0xff, 0x3b, 0x0a]), batteryLevel: -3 });
  assert.equal(sim.findAccessory('rc-0001').name, 'B\ufffd;\n');
  assert.equal(sim.findAccessory('rc-0001').batteryLevel, -3);
  assert.equal(sim.findAccessory('rc-0001').serialNumber, 'RC0001SN9876', 'members not given stay');

  sim.putAccessory({ identity: 'new-0009', name: 'New', protocol: 'USB', macAddress: [1, 2, 3, 4, 5, 6] });
  const added = sim.accessories().at(-1);
  assert.deepEqual(
    [added.identity, added.name, added.protocol, added.macAddress, added.interfaceLevel, added.pairingVariant],
    ['new-0009', 'New', 'USB', [1, 2, 3, 4, 5, 6], 1, 'CONSENT']);
  assert.equal(sim.removeAccessory('new-0009'), true);
  assert.equal(sim.removeAccessory('new-0009'), false);

  sim.install({ testClock: true, fixture: false });
  assert.deepEqual(sim.accessories(), []);
});

test('the test clock moves only by advance', () => {
  sim.install({ testClock: true });
  assert.deepEqual(sim.now(), { seconds: 1750000000, nanoseconds: 0 });
  sim.advance(1500.5);
  assert.deepEqual(sim.now(), { seconds: 1750000001, nanoseconds: 500500000 });
  sim.install({ testClock: false });
  assert.ok(Math.abs(sim.now().seconds - Date.now() / 1000) < 60, 'real time');
});

test('a fresh service holds nothing, and idle resolves once nothing is pending', async () => {
  sim.install({ testClock: true });
  assert.equal(await sim.idle(), true);
  assert.deepEqual(sim.counters(), { objects: 0, subscriptions: 0, listenerReferences: 0, pendingNotifications: 0 });
  assert.deepEqual(sim.journal(), []);
  assert.deepEqual(sim.listenerErrors(), []);
  assert.equal(sim.discoveryRunning(), false);
  assert.equal(sim.autoPairRunning(), false);
  assert.equal(sim.visibilityStarted(), false);
  for (const [component, references] of [['service', 1], ['none', 0], ['no-manager', 1]]) {
    sim.install({ testClock: true, component });
    assert.equal(sim.componentReferences(), references, component);
  }
});

test('every notification kind can be emitted; a pairing request waits for its response', async () => {
  sim.install({ testClock: true });
  const kinds = [
    { kind: 'criticalError' },
    { kind: 'discoveryStarted' },
    { kind: 'discovered', identities: ['gp-0002'] },
    { kind: 'discoveryStopped' },
    { kind: 'visibilityStarted' },
    { kind: 'visibilityStopped' },
    { kind: 'autoPairState', text: 'ABORTED' },
    { kind: 'autoPaired', identity: 'toy-0006' },
    { kind: 'associationState', identity: 'gp-0002', text: 'PAIRED', withInformation: false },
    { kind: 'connectionState', identity: 'rc-0001', text: 'DISCONNECTED', reason: 'GENERAL_ERROR' },
    { kind: 'pairingCompleted', identity: 'gp-0002', text: 'PAIRED' },
    { kind: 'batteryLevel', identity: 'rc-0001', number: 12 },
    { kind: 'nameChanged', identity: 'rc-0001', text: Buffer.from([0xc3, 0x28]) },
    { kind: 'aliasAdded', identity: 'rc-0001', text: 'kb-0004' },
    { kind: 'aliasRemoved', identity: 'rc-0001', text: 'kb-0004' },
    { kind: 'firmwareVersionAvailable', identity: 'rc-0001', text: '9.0' },
    { kind: 'dfuStarted', identity: 'rc-0001' },
    { kind: 'dfuUpdated', identity: 'rc-0001' },
    { kind: 'dfuFailed', identity: 'rc-0001' },
    { kind: 'pairingRequest', identity: 'gp-0002', text: 'COMPARE', key: '000111' },
  ];
  for (const note of kinds) sim.emit(note);
  assert.equal(await sim.idle(), true);
  assert.deepEqual(sim.pendingPairingRequests(), ['gp-0002']);
  sim.advance(29999);
  assert.deepEqual(sim.pendingPairingRequests(), ['gp-0002']);
  sim.advance(1);
  assert.deepEqual(sim.pendingPairingRequests(), []);
  assert.equal(await sim.idle(), true);
  assert.equal(sim.counters().objects, 0);
});

test('failures and abnormal answers are accepted for later calls', () => {
  sim.install({ testClock: true });
  sim.failNext({ method: 'IConnectivityController.getMonitor', error: 'Busy', count: 2, message: 'busy' });
  sim.failNext({ method: 'IAccessory.getName', error: 'com.example.Odd', identity: 'gp-0002' });
  sim.answerAbnormally({ method: 'IAccessory.isConnected', kind: 'boolWord2', identity: 'rc-0001' });
  sim.setSyncFinal(true);
  sim.setSyncFinal(false);
  sim.registerComponent();
  assert.equal(sim.componentReferences(), 1);
});

test('arguments of the wrong kind are refused with a TypeError', () => {
  const cases = [
    [() => sim.install({ testClock: 1 }), 'testClock must be a boolean'],
    [() => sim.install({ component: 'elsewhere' }), 'component must be "service", "none" or "no-manager"'],
    [() => sim.findAccessory(), 'missing argument: identity'],
    [() => sim.putAccessory({}), 'accessory.identity is missing'],
    [() => sim.putAccessory({ identity: 'x', macAddress: [1, 2] }), 'macAddress must have 6 bytes'],
    [() => sim.putAccessory({ identity: 'x', batteryLevel: 1.5 }), 'batteryLevel must be a 32-bit integer'],
    [() => sim.putAccessory({ identity: 'x', capabilities: 'KEYBOARD' }), 'capabilities must be an array'],
    [() => sim.emit({ kind: 'nothing' }), 'notification.kind is not a notification'],
    [() => sim.emit({ kind: 'batteryLevel', identity: 7 }), 'identity must be a string or bytes'],
    [() => sim.failNext({ method: 'IMonitor.addConnectionStateListener' }), 'failure.error is missing'],
    [() => sim.answerAbnormally({ method: 'x', kind: 'odd' }), 'answer.kind is not an abnormal answer'],
    [() => sim.advance(-1), 'milliseconds must be 0 or more'],
  ];
  for (const [call, message] of cases) assert.throws(call, { name: 'TypeError', message });
});

// A program that loads only the module through the host stand-in finds the service: the
// host preloads it, and the control sees the same instance.
test('the host stand-in preloads the service that the control then reaches', () => {
  const code = `
    bridge.loadModule();
    const m = { exports: {} };
    process.dlopen(m, process.env.CONNECTIVITY_CONTROL);
    const maps = require('fs').readFileSync('/proc/self/maps', 'utf8').split('\\n')
      .filter((l) => l.includes('libconnectivity_service.so'));
    console.log(JSON.stringify({
      files: new Set(maps.map((l) => l.trim().split(/\\s+/)[4])).size,
      accessories: m.exports.accessories().length,
      now: m.exports.now().seconds,
      component: m.exports.componentReferences(),
    }));`;
  const child = runChild(code, {
    env: { VANTORSCRIPT_PRELOAD: process.env.CONNECTIVITY_SERVICE, QUOR_SIM_SCENARIO: 'testclock,empty' },
  });
  assert.equal(child.status, 0, child.stderr);
  assert.deepEqual(JSON.parse(child.stdout), { files: 1, accessories: 0, now: 1750000000, component: 1 });
});
