// The extra fields of an accessory's documents: 13 field names, each with a filler that reads
// one value from the accessory and writes it into `extras` under its name. Lives for one
// document, on one thread; reads the caller's accessory, which must outlive it.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "connectivity_controller/interfaces.h"

namespace com::tarsil::quor::client::quban {

namespace cc = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;

class QuorClientExtraFieldsHandler {
 public:
  explicit QuorClientExtraFieldsHandler(const ozmi::BasePtr<cc::IAccessory>& accessory);
  QuorClientExtraFieldsHandler(const QuorClientExtraFieldsHandler&) = delete;
  QuorClientExtraFieldsHandler& operator=(const QuorClientExtraFieldsHandler&) = delete;

  // Makes the 13 fillers anew.
  void initExtraFields();
  // Runs the filler of each key of `keys` that names a field; with no keys and
  // onlyListedKeys false, every filler. A filler failing with a framework or service error
  // is logged and leaves its field out; other exceptions pass. Fillers run in the order of
  // the fields' table, whatever the order of `keys`.
  nlohmann::json& processExtraField(const std::unordered_set<std::string>& keys,
                                    bool onlyListedKeys);
  // The object the fillers write into (an update also writes its own values there).
  nlohmann::json& getExtras() { return extras; }

 private:
  // Each field's name (a literal) and filler, in the order of the fields' table.
  std::vector<std::pair<const char*, std::function<void()>>> extraFieldFillers;
  nlohmann::json extras;
  const ozmi::BasePtr<cc::IAccessory>& accessory;
};

}  // namespace com::tarsil::quor::client::quban
