// A native module for the bridge's JavaScript tests and its benchmark: methods of every
// parameter type (std::string, int, bool, std::vector<std::string>, JSObject, Callback) and
// both result types (int, Promise), promise bodies that settle in every way a body can, and
// event threads that call a stored Callback.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "turbomodule/VantorTurboModule.h"

namespace bridge_test {

using com::tarsil::vantor::turbomodule::Callback;
using com::tarsil::vantor::turbomodule::JSObject;
using com::tarsil::vantor::turbomodule::MethodRegistrar;
using com::tarsil::vantor::turbomodule::Promise;
using com::tarsil::vantor::turbomodule::VantorTurboModule;

class BridgeTestModule : public VantorTurboModule {
 public:
  // Throws when the environment variable BRIDGE_TEST_REFUSE is set; sleeps for
  // BRIDGE_TEST_CREATE_DELAY_US microseconds when that is set.
  BridgeTestModule();
  // Joins every thread the module started, then logs "BridgeTestModule: destroyed instance N".
  ~BridgeTestModule() override;

  void registerMethods(MethodRegistrar& registrar) override;

  int instanceId();
  int version();
  int one();
  int two();
  int echoInt(int value);
  int countBytes(std::string a, std::string b, int extra);
  int throwing(std::string message);
  int pendingAndThrow(std::string message);
  Promise status();
  int setLogLevel(int level);
  Promise echoString(std::string value);
  Promise repeatString(std::string unit, int count);
  Promise triple(std::string text, int a, int b);
  Promise info(std::string name, bool flag, std::vector<std::string> keys);
  Promise echoObject(std::string tag, JSObject object);
  Promise nativeValues();
  Promise promiseCase(std::string mode);
  Promise leavePending(std::string message);
  int bodyRuns();
  // Every promise method but leavePending first sleeps this long on the JavaScript thread,
  // before the bridge makes its promise.
  int setPause(int micros);
  int setCallback(Callback callback);
  int clearCallback();
  int emit(int threads, int perThread);
  // The threads or the thread wait `delayMs` milliseconds after the call; a negative delay:
  // until the module is being destroyed, that is until its environment has gone.
  int emitLater(int threads, int perThread, int delayMs);
  Promise resolveLater(int delayMs);
  Promise callCallback(JSObject argument);

 private:
  void startThread(std::thread thread);
  void pause() const;
  // A started thread: waits as emitLater and resolveLater say.
  void waitLater(int delayMs);

  const int instanceId_;
  int bodyRuns_ = 0;
  int pauseMicros_ = 0;
  Callback callback_;
  std::mutex threadsMutex_;  // guards threads_ and destroying_
  std::vector<std::thread> threads_;
  bool destroying_ = false;
  std::condition_variable destroyingSet_;
};

}  // namespace bridge_test
