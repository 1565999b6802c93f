// The framework's time values: a raw (seconds, nanoseconds) pair and its real-time
// instant and duration wrappers, laid out as they cross method tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ozmi::iface::com::tarsil::ozmi {

// 16 bytes: int64 seconds at 0, int32 nanoseconds at 8, 4 bytes of padding.
struct RawTimeValue {
  int64_t seconds = 0;
  int32_t nanoseconds = 0;

  friend bool operator==(const RawTimeValue&, const RawTimeValue&) = default;
};
static_assert(sizeof(RawTimeValue) == 16 && alignof(RawTimeValue) == 8);
static_assert(offsetof(RawTimeValue, seconds) == 0 && offsetof(RawTimeValue, nanoseconds) == 8);
static_assert(std::is_trivially_copyable_v<RawTimeValue> &&
              std::is_standard_layout_v<RawTimeValue>);

// A point in wall-clock time; 16 bytes, the RawTimeValue at 0. A result written into
// storage the caller provides.
struct RealTimeInstant {
  RawTimeValue time;

  friend bool operator==(const RealTimeInstant&, const RealTimeInstant&) = default;
};
static_assert(sizeof(RealTimeInstant) == 16 && offsetof(RealTimeInstant, time) == 0);
static_assert(std::is_trivially_copyable_v<RealTimeInstant>);

// A length of time; 16 bytes, the RawTimeValue at 0. Passed by value in two words:
// seconds, then the word whose low half is the nanoseconds.
struct RealTimeDuration {
  RawTimeValue time;

  friend bool operator==(const RealTimeDuration&, const RealTimeDuration&) = default;
};
static_assert(sizeof(RealTimeDuration) == 16 && offsetof(RealTimeDuration, time) == 0);
static_assert(std::is_trivially_copyable_v<RealTimeDuration>);

}  // namespace ozmi::iface::com::tarsil::ozmi

namespace ozmi {
using iface::com::tarsil::ozmi::RawTimeValue;
using iface::com::tarsil::ozmi::RealTimeDuration;
using iface::com::tarsil::ozmi::RealTimeInstant;
}  // namespace ozmi
