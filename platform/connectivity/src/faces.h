// New objects of the service, as interface pointers (faces) with one reference for the
// caller, and the calls the service makes on listener objects. The flows are written
// against these; the objects behind them are in objects/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "connectivity_stub/control.h"

namespace connectivity_sim {

// An accessory object for `identity`; it offers IAccessory2 and IAccessory3 as the
// accessory's interface level says when the object is made. Its methods read the service's
// record at each call (NotFound once the accessory has been removed).
void* NewAccessoryFace(const std::string& identity);

enum class ControllerKind { kDiscovery, kVisibility, kAutoPair, kBluetoothPairing };
void* NewControllerFace(ControllerKind kind);
// The firmware-update controller of one accessory (IRemoteDfuController2 when the accessory
// offers forced updates).
void* NewRemoteDfuControllerFace(const std::string& identity);

void* NewPairingRequestFace(std::string variant, std::string key);
void* NewAssociationInformationFace();
void* NewConnectionInformationFace(std::string reason);

// The component registered with the framework.
void* NewComponentFace(connectivity_stub::Component kind);
// References held on a component made by NewComponentFace.
uint64_t ComponentReferences(void* component);

// Gives back the caller's reference.
void ReleaseFace(void* face);

// Listener methods, called through the listener's method table. Each returns the error
// object the listener returned (owned by the caller), null on success. Arguments are lent
// for the call.
namespace call {
void* OnCriticalError(void* listener);
void* OnDiscoveryStarted(void* listener, void* controller);
void* OnDiscoveryStopped(void* listener, void* controller);
void* OnDiscovered(void* listener, void* controller, void* const* accessories, size_t count);
void* OnVisibilityStarted(void* listener, void* controller);
void* OnVisibilityStopped(void* listener, void* controller);
void* OnAutoPairStateChanged(void* listener, void* controller, std::string_view state);
void* OnAutoPaired(void* listener, void* controller, void* accessory);
void* OnAssociationStateChanged(void* listener, void* accessory, std::string_view state, void* information);
void* OnConnectionStateChanged(void* listener, void* accessory, std::string_view state, void* information);
void* OnPairingRequestReceived(void* listener, void* controller, void* accessory, void* request);
void* OnPairingCompleted(void* listener, void* controller, void* accessory, std::string_view state);
void* OnBatteryLevelChanged(void* listener, void* accessory, int32_t level);
void* OnAliasAdded(void* listener, void* accessory, void* alias);
void* OnAliasRemoved(void* listener, void* accessory, void* alias);
void* OnNameChanged(void* listener, void* accessory, std::string_view name);
// Asks the listener for IAccessoryInformationListener2 first; a listener without it is
// not called (null).
void* OnFirmwareVersionAvailable(void* listener, void* accessory, std::string_view version);
void* OnDfuStarted(void* listener, void* controller);
void* OnDfuUpdated(void* listener, void* controller);
void* OnDfuFailed(void* listener, void* controller);
}  // namespace call

// The lineage and message of an error object (as the framework stand-in reports them).
std::string ErrorLineage(void* error);
std::string ErrorMessage(void* error);

// A new error object (one reference for the caller), made by the framework's process object.
void* NewErrorObject(std::string_view lineage, std::string_view message);

// Throws the framework error exception of a new error object with this lineage and message;
// the entry of the object that runs it returns the error to its caller.
[[noreturn]] void Raise(std::string_view lineage, std::string_view message);

}  // namespace connectivity_sim
