// The bodies of the 15 promise methods. Each runs once, on the JavaScript thread, inside its
// method's call: one blocking call of the client, its lines, then the promise is resolved
// with {"status": n} (and "response" for a query that succeeded). Failure is a status; an
// exception of the client passes to the bridge, which throws it to JavaScript.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "turbo-modules/AccessoryListEntry.h"
#include "turbo-modules/JsonConversions.h"
#include "turbo-modules/ModuleStrings.h"
#include "turbo-modules/QuorClientTurboModule.h"
#include "utils/json/JsonContainer.h"

namespace com::tarsil::quor::client {
namespace {

using Client = quban::QuorClientConnControl;
// A line's text made ahead of the body, which logs it as it stands: keptMessage gives only
// what the line keeps.
using quban::TaggedLogger;
using utils::json::JsonContainer;

// Spells a flag for a log line, as getAccessoryInfo does with needExtraInfo.
const char* yesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

// Every result object starts here. The status is stored as int32_t, the variant's alternative 6,
// which reaches JavaScript as a number, so a success gives {"status": 0}.
JSObject makeStatusObject(int status) {
  JSObject object;
  object[kStatusKey] = static_cast<int32_t>(status);
  return object;
}

// Gates every client call on client_. With no client it logs an error naming `method` and returns
// 1 without running the operation, so a call made before the client exists resolves with
// {"status": 1}. Otherwise the operation's own return value is the status, unchanged.
template <class Operation>
int QuorClientTurboModule::callClient(const char* method, Operation&& operation) {
  if (!client_) {
    logger_.error("%s: accessory control client not initialized", method);
    // This is the only status the module makes itself; every other status comes from the client.
    return 1;
  }
  return operation(*client_);
}

// The event function is released after the client call whatever its status, including the status 1
// of a missing client.
Promise QuorClientTurboModule::deinitialize() {
  return Promise([this](std::shared_ptr<Promise> promise) {
    const int status = callClient("deinitialize", [](Client& client) { return client.deinitialize(); });
    // No event can come any more: the function is given back, so that it keeps nothing alive.
    releaseEventFunction();
    logger_.info("deinitialize status=%d", status);
    promise->resolve(makeStatusObject(status));
  });
}

// Builds the body for the methods whose result is the status alone. `request` is logged before the
// client call and `outcome` with " status=n" after it, so a call that blocks shows only its
// request line. The strings and the operation are moved into the body because it runs after this
// method has returned. `method` is kept as a pointer, and every call here passes a string literal.
Promise QuorClientTurboModule::statusPromise(const char* method, std::string request, std::string outcome,
                                             std::function<int(Client&)> operation) {
  return Promise([this, method, request = std::move(request), outcome = std::move(outcome),
                  operation = std::move(operation)](std::shared_ptr<Promise> promise) {
    logger_.info("%s", request.c_str());
    const int status = callClient(method, operation);
    logger_.info("%s status=%d", outcome.c_str(), status);
    promise->resolve(makeStatusObject(status));
  });
}

// As statusPromise, for a client call that also fills a JSON document. The document starts empty,
// the operation writes it through a reference, and it is parsed and converted only when the status
// is 0; any other status leaves "response" out. The line after the call names `method`, not the
// request.
Promise QuorClientTurboModule::documentPromise(const char* method, std::string request,
                                               std::function<int(Client&, std::string&)> operation) {
  return Promise([this, method, request = std::move(request),
                  operation = std::move(operation)](std::shared_ptr<Promise> promise) {
    logger_.info("%s", request.c_str());
    std::string document;
    // Capturing `document` by reference is enough, because callClient runs the lambda before it
    // returns.
    const int status = callClient(method, [&](Client& client) { return operation(client, document); });
    logger_.info("%s status=%d", method, status);
    JSObject result = makeStatusObject(status);
    if (status == 0) result[kResponseKey] = convertJsonContainerToJSObject(JsonContainer::parseJson(document));
    promise->resolve(result);
  });
}

// The int duration is passed on as uint32_t and printed with %u in the request line, so both carry
// the same number. The outcome line is the bare method name.
Promise QuorClientTurboModule::startAccessoryDiscovery(std::string protocol, std::string category, int duration) {
  return statusPromise("startAccessoryDiscovery",
                       TaggedLogger::keptMessage("startAccessoryDiscovery protocol=%s category=%s duration=%u", protocol.c_str(),
                                 category.c_str(), static_cast<unsigned>(duration)),
                       "startAccessoryDiscovery", [=](Client& client) {
                         // Captures by value: the parameters are this method's locals, and the
                         // operation is called later, from the promise body.
                         return client.startAccessoryDiscovery(protocol, category, static_cast<uint32_t>(duration));
                       });
}

Promise QuorClientTurboModule::cancelAccessoryDiscovery(std::string protocol) {
  return statusPromise("cancelAccessoryDiscovery", TaggedLogger::keptMessage("cancelAccessoryDiscovery protocol=%s", protocol.c_str()),
                       "cancelAccessoryDiscovery",
                       [=](Client& client) { return client.cancelAccessoryDiscovery(protocol); });
}

// Only the protocol goes into the request line; mode and duration are passed to the client but not
// logged.
Promise QuorClientTurboModule::setLocalDeviceVisibility(std::string protocol, int mode, int duration) {
  return statusPromise("setLocalDeviceVisibility", TaggedLogger::keptMessage("setLocalDeviceVisibility protocol=%s", protocol.c_str()),
                       "setLocalDeviceVisibility", [=](Client& client) {
                         return client.setLocalDeviceVisibility(protocol, mode, static_cast<uint32_t>(duration));
                       });
}

Promise QuorClientTurboModule::startAccessoryAutopair(std::string protocol, std::string category, int duration) {
  return statusPromise("startAccessoryAutopair",
                       TaggedLogger::keptMessage("startAccessoryAutopair protocol=%s category=%s duration=%u", protocol.c_str(),
                                 category.c_str(), static_cast<unsigned>(duration)),
                       "startAccessoryAutopair", [=](Client& client) {
                         return client.startAccessoryAutopair(protocol, category, static_cast<uint32_t>(duration));
                       });
}

Promise QuorClientTurboModule::cancelAccessoryAutopair(std::string protocol) {
  return statusPromise("cancelAccessoryAutopair", TaggedLogger::keptMessage("cancelAccessoryAutopair protocol=%s", protocol.c_str()),
                       "cancelAccessoryAutopair",
                       [=](Client& client) { return client.cancelAccessoryAutopair(protocol); });
}

// One line serves as both request and outcome, so the second reads like "pairAccessory accessory=X
// status=0".
Promise QuorClientTurboModule::pairAccessory(std::string accessory) {
  const std::string line = TaggedLogger::keptMessage("pairAccessory accessory=%s", accessory.c_str());
  return statusPromise("pairAccessory", line, line, [=](Client& client) { return client.pairAccessory(accessory); });
}

Promise QuorClientTurboModule::unpairAccessory(std::string accessory) {
  const std::string line = TaggedLogger::keptMessage("unpairAccessory accessory=%s", accessory.c_str());
  return statusPromise("unpairAccessory", line, line,
                       [=](Client& client) { return client.unpairAccessory(accessory); });
}

Promise QuorClientTurboModule::connectAccessory(std::string accessory) {
  const std::string line = TaggedLogger::keptMessage("connectAccessory accessory=%s", accessory.c_str());
  return statusPromise("connectAccessory", line, line,
                       [=](Client& client) { return client.connectAccessory(accessory); });
}

Promise QuorClientTurboModule::disconnectAccessory(std::string accessory) {
  const std::string line = TaggedLogger::keptMessage("disconnectAccessory accessory=%s", accessory.c_str());
  return statusPromise("disconnectAccessory", line, line,
                       [=](Client& client) { return client.disconnectAccessory(accessory); });
}

Promise QuorClientTurboModule::startAccessoryDfu(std::string accessory, std::string dfuMode) {
  const std::string line = TaggedLogger::keptMessage("startAccessoryDfu accessory=%s dfuMode=%s", accessory.c_str(), dfuMode.c_str());
  return statusPromise("startAccessoryDfu", line, line,
                       [=](Client& client) { return client.startAccessoryDfu(accessory, dfuMode); });
}

Promise QuorClientTurboModule::sendAccessoryPairingResponse(std::string accessory, JSObject response) {
  // The answer document is the response's "message"; without one the text is null.
  const auto message = response.find(kMessageKey);
  // `answer` refers either to this local or to the member found, so `null` must outlive every use
  // of `answer`. Both conversions below run before this method returns.
  const JSValue null(nullptr);
  const JSValue& answer = message == response.end() ? null : message->second;
  // The JSON text is made now and moved into the operation, so the body keeps only the text, not
  // the response object. The outcome line further down leaves the response out entirely.
  std::string text = convertNativeJSValueToJsonString(answer);
  // The info line shows the pairing key, the answer's "keydata", as one X per byte.
  return statusPromise(
      "sendAccessoryPairingResponse",
      TaggedLogger::keptMessage(
          "sendAccessoryPairingResponse to accessory=%s response=%s", accessory.c_str(),
          convertNativeJSValueToMaskedJsonText(answer, "keydata", TaggedLogger::kKeptMessageBytes).c_str()),
      TaggedLogger::keptMessage("sendAccessoryPairingResponse to accessory=%s", accessory.c_str()),
      [accessory, text = std::move(text)](Client& client) {
        // The client receives the full, unmasked text; only the request log line is masked.
        return client.sendAccessoryPairingResponse(accessory, text);
      });
}

// Not built on documentPromise, because the client fills a list of texts, each one accessory's
// JSON document. On status 0, "response" becomes an array of the accessories that parsed, possibly
// empty; on any other status it is absent.
Promise QuorClientTurboModule::getAccessoryList(std::string listType) {
  return Promise([this, listType](std::shared_ptr<Promise> promise) {
    logger_.info("getAccessoryList listType=%s", listType.c_str());
    std::vector<std::string> texts;
    const int status =
        callClient("getAccessoryList", [&](Client& client) { return client.getAccessoryList(listType, texts); });
    logger_.info("getAccessoryList status=%d", status);
    JSObject result = makeStatusObject(status);
    if (status == 0) {
      JSArray accessories;
      // Makes room for every text, although parse failures may leave fewer entries.
      accessories.reserve(texts.size());
      for (const std::string& text : texts) {
        logger_.debug("getAccessoryList accessory basic info:%s", text.c_str());
        JSObject accessory;
        // An accessory the client could read only in part is left out.
        if (parseAccessoryBasicInfo(JsonContainer::parseJson(text), accessory)) {
          accessories.push_back(std::move(accessory));
        }
      }
      // Counts the accessories kept, not the texts received.
      logger_.info("getAccessoryList num accesories=%d", static_cast<int>(accessories.size()));
      result[kResponseKey] = std::move(accessories);
    }
    promise->resolve(result);
  });
}

// The keys are copied into the operation, and only their number is logged, for example "with 3
// keys".
Promise QuorClientTurboModule::getAccessoryInfo(std::string accessory, bool needExtraInfo,
                                                std::vector<std::string> keys) {
  return documentPromise("getAccessoryInfo",
                         TaggedLogger::keptMessage("getAccessoryInfo accessory=%s needExtraInfo=%s with %d keys", accessory.c_str(),
                                   yesNo(needExtraInfo), static_cast<int>(keys.size())),
                         [=](Client& client, std::string& info) {
                           return client.getAccessoryInfo(accessory, needExtraInfo, keys, info);
                         });
}

// The document the client writes becomes "response" only on status 0.
Promise QuorClientTurboModule::getAccessoryConfiguration(std::string accessory) {
  return documentPromise("getAccessoryConfiguration",
                         TaggedLogger::keptMessage("getAccessoryConfiguration accessory=%s", accessory.c_str()),
                         [=](Client& client, std::string& configuration) {
                           return client.getAccessoryConfiguration(accessory, configuration);
                         });
}

}  // namespace com::tarsil::quor::client
