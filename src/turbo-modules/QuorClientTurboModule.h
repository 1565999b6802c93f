// The JavaScript module "QuorClientTurboModule": one per JavaScript environment, made and
// destroyed by the bridge on the environment's JavaScript thread. It owns the accessory
// control client and the event sink of the latest initialize, and keeps the JavaScript
// function that receives accessory events.
//
// Threads: every method runs on the JavaScript thread; sendEvent runs on the client's event
// threads. eventMutex_ orders the event function's replacement against those reads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/QuorClientConnControl.h"
#include "client/TaggedLogger.h"
#include "turbo-modules/NativeQuorClientTurboModuleCxxSpec.h"
#include "turbo-modules/QuorCallback.h"

namespace com::tarsil::quor::client {

class QuorClientTurboModule : public NativeQuorClientTurboModuleCxxSpec {
 public:
  QuorClientTurboModule();
  // Destroys the client first: that deinitialises it and waits for its event threads, so no
  // event reaches the sink or the event function once they are gone.
  ~QuorClientTurboModule() override;

  // Makes a new client (destroying the one before) and a new sink. 0, or -1 when either
  // cannot be made.
  int init();

  // A new client connected to the service; on status 0 its events go to eventCallback,
  // until deinitialize or the next successful initialize.
  int initialize(Callback eventCallback) override;
  // Deinitialises the client and gives the event function back.
  Promise deinitialize() override;
  Promise startAccessoryDiscovery(std::string protocol, std::string category, int duration) override;
  Promise cancelAccessoryDiscovery(std::string protocol) override;
  Promise setLocalDeviceVisibility(std::string protocol, int mode, int duration) override;
  Promise startAccessoryAutopair(std::string protocol, std::string category, int duration) override;
  Promise cancelAccessoryAutopair(std::string protocol) override;
  Promise pairAccessory(std::string accessory) override;
  Promise unpairAccessory(std::string accessory) override;
  Promise connectAccessory(std::string accessory) override;
  Promise disconnectAccessory(std::string accessory) override;
  Promise startAccessoryDfu(std::string accessory, std::string dfuMode) override;
  // The client is given the JSON text of the response's "message".
  Promise sendAccessoryPairingResponse(std::string accessory, JSObject response) override;
  Promise getAccessoryList(std::string listType) override;
  Promise getAccessoryInfo(std::string accessory, bool needExtraInfo, std::vector<std::string> keys) override;
  Promise getAccessoryConfiguration(std::string accessory) override;
  int getMajorVersion() override;
  int getMinorVersion() override;
  int getPatchVersion() override;

  // Event threads. Posts the event to the function stored by the initialize that made
  // sink's client, without waiting for JavaScript; an event of any other sink (a client
  // still initialising, or one whose initialize failed) is dropped with a warning line.
  void sendEvent(const QuorCallback& sink, JSObject event);

 private:
  // Forgets the event function and gives it back to JavaScript.
  void releaseEventFunction();
  // A promise resolved with {"status": n}: its body logs request, makes the client call and
  // logs "<outcome> status=<n>".
  Promise statusPromise(const char* method, std::string request, std::string outcome,
                        std::function<int(quban::QuorClientConnControl&)> operation);
  // A query resolved with {"status": n} and, when n is 0, "response": the document that the
  // client call wrote, as an object. Its body logs request, makes the call and logs
  // "<method> status=<n>".
  Promise documentPromise(const char* method, std::string request,
                          std::function<int(quban::QuorClientConnControl&, std::string&)> operation);
  // The body's one client call; status 1 and an error line when there is no client yet.
  template <class Operation>
  int callClient(const char* method, Operation&& operation);

  std::unique_ptr<quban::QuorClientConnControl> client_;
  std::unique_ptr<QuorCallback> quorCallback_;
  Callback eventCallback_;
  quban::TaggedLogger logger_;
  std::mutex eventMutex_;
  // The sink whose client's events go to eventCallback_; null while there is none.
  const QuorCallback* eventSink_ = nullptr;
};

// {"status": status}.
JSObject makeStatusObject(int status);

}  // namespace com::tarsil::quor::client
