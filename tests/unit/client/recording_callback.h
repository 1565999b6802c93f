// A module callback that records each event as one line, with the thread it came on:
// "onAccessoryPairingStateChange(rc-0001|Living Room Remote|accessory.protocol.BLUETOOTH|
// accessory.category.REMOTE_CONTROLLER, 1)".
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/AccessoryControlClientCallback.h"

namespace client_test {

namespace quban = com::tarsil::quor::client::quban;

// One recorded callback: its formatted text and the id of the thread that delivered it, so tests
// can check which thread a notification arrived on.
struct Event {
  std::string text;
  std::thread::id thread;
};

// Each override formats its arguments into one line and hands it to Record. Nothing else is done
// with an event except through hook.
class RecordingCallback : public quban::ModuleCallback {
 public:
  using Info = std::shared_ptr<quban::AccessoryBasicInfo>;

  // Runs inside every call, after the event was recorded, on the event's thread.
  std::function<void()> hook;

  // Returns a copy taken under the mutex, so a test can read it while callbacks keep arriving on
  // other threads.
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Drops the thread ids. It is built from one Events() snapshot, so the texts are consistent with
  // each other.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Event& e : Events()) texts.push_back(e.text);
    return texts;
  }

  void onAccessoryDiscovery(const Info& accessory) override {
    Record("onAccessoryDiscovery(" + Basics(accessory) + ")");
  }
  void onAccessoryDiscoveryStateChange(quban::AccessoryDiscoveryState state) override {
    Record("onAccessoryDiscoveryStateChange(" + Number(state) + ")");
  }
  void onAccessoryAutopair(const Info& accessory) override {
    Record("onAccessoryAutopair(" + Basics(accessory) + ")");
  }
  void onAccessoryAutopairStateChange(quban::AccessoryAutopairState state) override {
    Record("onAccessoryAutopairStateChange(" + Number(state) + ")");
  }
  void onAccessoryPairingRequest(const Info& accessory, const std::string& request) override {
    Record("onAccessoryPairingRequest(" + Basics(accessory) + ", " + request + ")");
  }
  void onAccessoryPairingStateChange(const Info& accessory,
                                     quban::AccessoryPairingState state) override {
    Record("onAccessoryPairingStateChange(" + Basics(accessory) + ", " + Number(state) + ")");
  }
  void onAccessoryConnectionStateChange(const Info& accessory, quban::AccessoryConnectionState state,
                                        quban::AccessoryDisconnectionReason reason) override {
    Record("onAccessoryConnectionStateChange(" + Basics(accessory) + ", " + Number(state) + ", " +
           Number(reason) + ")");
  }
  void onAccessoryInfoUpdate(const Info& accessory, const std::string& info) override {
    Record("onAccessoryInfoUpdate(" + Basics(accessory) + ", " + info + ")");
  }
  void onAccessoryDfuStateChange(const Info& accessory, quban::AccessoryDfuState state) override {
    Record("onAccessoryDfuStateChange(" + Basics(accessory) + ", " + Number(state) + ")");
  }

  // Identity, name, protocol and category joined by '|'. The accessory must be non-null, since its
  // getters are called directly.
  static std::string Basics(const Info& a) {
    return a->getIdentity() + "|" + a->getName() + "|" + a->getProtocol() + "|" + a->getCategory();
  }

 private:
  // Enum states and reasons print as their integer value, such as the trailing 1 in the example
  // line at the top.
  template <class E>
  static std::string Number(E value) {
    return std::to_string(static_cast<int>(value));
  }

  // The lock is released before hook runs. A hook may therefore call Events() or Texts() on the
  // same non-recursive mutex without deadlocking.
  void Record(std::string text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back({std::move(text), std::this_thread::get_id()});
    }
    if (hook) hook();
  }

  // Mutable so that the const Events() can lock it.
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace client_test
