// What a discovery or an autopair searches for: the service's protocol and category and a
// duration in whole seconds, and the settings built from it.
#pragma once

#include <cstdint>

#include "connectivity_controller/interfaces.h"

namespace com::tarsil::quor::client::quban {

namespace cc = ::ozmi::iface::com::tarsil::vantor::connectivity_controller;

struct SearchSettings {
  cc::Protocol protocol;
  cc::AccessoryCategory category;
  ozmi::RealTimeDuration duration;
};

// The caller's seconds, zero-extended, and no nanoseconds.
inline ozmi::RealTimeDuration secondsDuration(uint32_t seconds) {
  return ozmi::RealTimeDuration{{static_cast<int64_t>(seconds), 0}};
}

// Protocol, category and duration, in this order, then the settings. Builder is a discovery
// or autopair settings builder.
template <class Builder>
auto buildSearchSettings(const ozmi::BasePtr<Builder>& builder, const SearchSettings& settings) {
  return builder->addProtocol(settings.protocol)
      ->addAccessoryCategory(settings.category)
      ->duration(settings.duration)
      ->build();
}

}  // namespace com::tarsil::quor::client::quban
