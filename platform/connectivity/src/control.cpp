// The test control functions: each forwards to the service.
#include "connectivity_stub/control.h"
#include "service.h"

namespace connectivity_stub {

using connectivity_sim::Service;

// The caller gets its own vector of accessories, returned by value from the service.
std::vector<Accessory> Accessories() { return Service::Get().Accessories(); }
std::optional<Accessory> FindAccessory(std::string_view identity) { return Service::Get().Find(identity); }
// The accessory is moved into the service's call, so the caller's argument is left in a moved-from
// state.
void PutAccessory(Accessory accessory) { Service::Get().Put(std::move(accessory)); }
bool RemoveAccessory(std::string_view identity) { return Service::Get().Remove(identity); }
void Install(const Scenario& scenario) { Service::Get().Install(scenario); }
void RegisterComponent() { Service::Get().RegisterComponent(); }
void FailNext(Failure failure) { Service::Get().FailNext(std::move(failure)); }
void AnswerAbnormally(AbnormalAnswer answer) { Service::Get().AnswerAbnormally(std::move(answer)); }
void SetSyncFinal(bool on) { Service::Get().SetSyncFinal(on); }
void SetStrict(bool on) { Service::Get().SetStrict(on); }
void HoldRunEnds(bool on) { Service::Get().HoldRunEnds(on); }
void AdvanceClock(std::chrono::nanoseconds by) { Service::Get().Advance(by); }
Instant Now() { return Service::Get().Now(); }
bool WaitIdle(std::chrono::milliseconds timeout) { return Service::Get().WaitIdle(timeout); }
// The notification goes through Service::Emit, which queues each kind on the same flows the
// service's own notifications use.
void Emit(Notification notification) { Service::Get().Emit(std::move(notification)); }
std::vector<std::string> Journal() { return Service::Get().Journal(); }
void ClearJournal() { Service::Get().ClearJournal(); }
std::vector<ListenerError> ListenerErrors() { return Service::Get().ListenerErrors(); }
void ClearListenerErrors() { Service::Get().ClearListenerErrors(); }
Counters GetCounters() { return Service::Get().Counters(); }
uint64_t ComponentReferences() { return Service::Get().ComponentReferences(); }
bool DiscoveryRunning() { return Service::Get().DiscoveryRunning(); }
bool AutoPairRunning() { return Service::Get().AutoPairRunning(); }
bool VisibilityStarted() { return Service::Get().VisibilityStarted(); }
std::vector<std::string> PendingPairingRequests() { return Service::Get().PendingPairingRequests(); }

}  // namespace connectivity_stub

namespace {

// Loading the library installs the service of the environment's scenario.
struct InstallAtLoad {
  // Strict mode is set before the scenario is installed, so the install runs under the mode the
  // environment asks for.
  InstallAtLoad() {
    connectivity_stub::SetStrict(connectivity_stub::StrictFromEnvironment());
    connectivity_stub::Install(connectivity_stub::ScenarioFromEnvironment());
  }
};
// As a namespace-scope object, its constructor runs during the library's static initialization,
// before any control function is called from main.
const InstallAtLoad gInstallAtLoad;

}  // namespace
