// Bindings of the framework interfaces the runtime calls: IError, IProcess, ILogger,
// IDefaultLoggerConfigurator and ISubscription.
#pragma once

#include "ozmi/detail/abi_result-inl.h"
#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/standard.h"
#include "ozmi/string.h"

namespace ozmi::iface::com::tarsil::ozmi {

using LogLevel = ::ozmi::abi::LogLevel;

// Reads an error object's type string and message. Both getters go through StringCall, which lets
// the slot fill a fresh String through its Abi() storage. CheckAbiError throws when the call
// reports failure, so a string is returned only on success.
struct IError : IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kIError;

  ::ozmi::String getTypes() { return StringCall(::ozmi::abi::slots::kErrorGetTypes); }
  ::ozmi::String getMessage() { return StringCall(::ozmi::abi::slots::kErrorGetMessage); }

 private:
  ::ozmi::String StringCall(size_t s) {
    ::ozmi::String result;
    ::ozmi::detail::CheckAbiError(Slot<::ozmi::abi::slot::StringResult>(s)(this, result.Abi()));
    return result;
  }
};

// getComponent and tryGetComponent share ComponentCall and differ only in the slot and in how a
// null answer is treated: tryGetComponent hands it back, getComponent throws.
struct IProcess : IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kIProcess;

  // Never null: a null answer without an error breaks the calling convention.
  ::ozmi::BasePtr<IStandard> getComponent(::ozmi::StringView name) {
    ::ozmi::BasePtr<IStandard> component =
        ComponentCall(::ozmi::abi::slots::kProcessGetComponent, name);
    // ThrowBrokenResult names the interface, the method and the kind of broken answer.
    if (!component) ::ozmi::detail::ThrowBrokenResult(kId.name, "getComponent", "null");
    return component;
  }
  ::ozmi::BasePtr<IStandard> tryGetComponent(::ozmi::StringView name) {
    return ComponentCall(::ozmi::abi::slots::kProcessTryGetComponent, name);
  }
  ::ozmi::BasePtr<IError> makeError(::ozmi::StringView types, ::ozmi::StringView message) {
    // Both views cross as pointer and length pairs, so neither needs a terminator; the returned
    // object ends up owned by the BasePtr.
    return ::ozmi::detail::AdoptAbiResult<IError>(Slot<::ozmi::abi::slot::MakeError>(
        ::ozmi::abi::slots::kProcessMakeError)(this, types.data(), types.size(), message.data(),
                                               message.size()));
  }

 private:
  ::ozmi::BasePtr<IStandard> ComponentCall(size_t s, ::ozmi::StringView name) {
    // The name crosses as data and size, and the answer is adopted into an owning BasePtr that may
    // be null.
    return ::ozmi::detail::AdoptAbiResult<IStandard>(
        Slot<::ozmi::abi::slot::StringArgObject>(s)(this, name.data(), name.size()));
  }
};

struct ILogger : IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kILogger;

  // associatedError.get() is what crosses. LogText passes a default View<IError>() when a message
  // has no error, and any reported failure throws.
  void log(LogLevel level, ::ozmi::StringView message, const ::ozmi::View<IError>& associatedError) {
    ::ozmi::detail::CheckAbiError(Slot<::ozmi::abi::slot::LoggerLog>(::ozmi::abi::slots::kLoggerLog)(
        this, level, message.data(), message.size(), associatedError.get()));
  }
  bool isEnabled(LogLevel level) {
    return ::ozmi::detail::BoolAbiResult(
        Slot<::ozmi::abi::slot::LoggerIsEnabled>(::ozmi::abi::slots::kLoggerIsEnabled)(this, level));
  }
  ::ozmi::BasePtr<ILogger> getChild(::ozmi::StringView suffix) {
    // CxxLogger calls this once per tag to make its cached child logger; the reference comes back
    // owned by the BasePtr.
    return ::ozmi::detail::AdoptAbiResult<ILogger>(Slot<::ozmi::abi::slot::StringArgObject>(
        ::ozmi::abi::slots::kLoggerGetChild)(this, suffix.data(), suffix.size()));
  }
};

// Neither setter returns a result; each throws through CheckAbiError when the call reports
// failure.
struct IDefaultLoggerConfigurator : IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kIDefaultLoggerConfigurator;

  void setDisabled() {
    ::ozmi::detail::CheckAbiError(
        Slot<::ozmi::abi::slot::NoArgs>(::ozmi::abi::slots::kConfiguratorSetDisabled)(this));
  }
  void setMinimumLogLevel(LogLevel level) {
    ::ozmi::detail::CheckAbiError(Slot<::ozmi::abi::slot::SetLogLevel>(
        ::ozmi::abi::slots::kConfiguratorSetMinimumLogLevel)(this, level));
  }
};

struct ISubscription : IStandard {
  static constexpr ::ozmi::abi::InterfaceId kId = ::ozmi::abi::kISubscription;

  // Throws through CheckAbiError when the call reports failure.
  void unsubscribe() {
    ::ozmi::detail::CheckAbiError(
        Slot<::ozmi::abi::slot::NoArgs>(::ozmi::abi::slots::kSubscriptionUnsubscribe)(this));
  }
};

}  // namespace ozmi::iface::com::tarsil::ozmi

namespace ozmi {
using iface::com::tarsil::ozmi::IDefaultLoggerConfigurator;
using iface::com::tarsil::ozmi::IError;
using iface::com::tarsil::ozmi::ILogger;
using iface::com::tarsil::ozmi::IProcess;
using iface::com::tarsil::ozmi::IStandard;
using iface::com::tarsil::ozmi::ISubscription;
using iface::com::tarsil::ozmi::LogLevel;
}  // namespace ozmi
