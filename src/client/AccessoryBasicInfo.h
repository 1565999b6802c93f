// The four texts that identify an accessory in every event; shared between the client's
// event thread and the module.
#pragma once

#include <memory>
#include <string>

namespace com::tarsil::quor::client::quban {

class AccessoryBasicInfo {
 public:
  // Category before protocol, unlike the fields.
  AccessoryBasicInfo(const std::string& identity, const std::string& name,
                     const std::string& category, const std::string& protocol)
      : identity(identity), name(name), protocol(protocol), category(category) {}

  const std::string& getIdentity() const { return identity; }
  const std::string& getName() const { return name; }
  const std::string& getProtocol() const { return protocol; }
  const std::string& getCategory() const { return category; }

  // An information update that names the accessory anew.
  void setName(const std::string& newName) { name = newName; }

 private:
  std::string identity;
  std::string name;
  std::string protocol;  // JavaScript name, "accessory.protocol.*", or "Unknown"
  std::string category;  // JavaScript name, "accessory.category.*", or "Unknown"
};

inline std::shared_ptr<AccessoryBasicInfo> makeAccessoryBasicInfo(const std::string& identity,
                                                                  const std::string& name,
                                                                  const std::string& category,
                                                                  const std::string& protocol) {
  return std::make_shared<AccessoryBasicInfo>(identity, name, category, protocol);
}

}  // namespace com::tarsil::quor::client::quban
