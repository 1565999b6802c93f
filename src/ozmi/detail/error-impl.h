// Framework errors as exceptions: the shared core ErrorImpl<void>, the per-type layer
// ErrorCrtp<T> and the root BaseError<void>.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>
#include <utility>

#include "ozmi/detail/ptr-impl.h"
#include "ozmi/iface/framework.h"
#include "ozmi/string.h"

namespace ozmi::detail {

template <class = void>
class ErrorImpl;

// Owns one reference to the IError; what() is "[types]: message", built once.
template <>
class ErrorImpl<void> : public virtual std::exception {
 public:
  // Takes over the reference; no framework call.
  explicit ErrorImpl(BasePtr<IError>&& error) noexcept : error_(std::move(error)) {}
  // Makes a new IError through the process object.
  ErrorImpl(StringView types, StringView message);
  ErrorImpl(const ErrorImpl& other) : std::exception(other), error_(other.error_) {}
  ~ErrorImpl() override = default;
  ErrorImpl& operator=(const ErrorImpl&) = delete;

  const char* what() const noexcept override;

  // A new reference to the held error.
  BasePtr<IError> GetError() const& { return error_; }
  // Moves the held reference out; for temporaries about to be destroyed.
  BasePtr<IError> GetError() && { return std::move(error_); }

 private:
  BasePtr<IError> error_;
  mutable std::mutex mutex_;
  mutable String cache_;
};

// Empty; the error registry holds one row for each T that names it.
template <class T, class = void>
struct ForceErrorLinkerListEntries {};

// Parent and types string of an error class, found by argument-dependent lookup of
// OzmiErrorParent and OzmiErrorTypes in the class's namespace (see OZMI_DEFINE_ERROR).
template <class T>
using ErrorParent = std::remove_pointer_t<decltype(OzmiErrorParent(static_cast<T*>(nullptr)))>;

template <class T>
class ErrorCrtp : public ErrorParent<T>, ForceErrorLinkerListEntries<T, void> {
  using Parent = ErrorParent<T>;

 public:
  // Comma-joined full names, most derived first, without the root.
  static constexpr std::string_view kTypes = OzmiErrorTypes(static_cast<T*>(nullptr));

  explicit ErrorCrtp(BasePtr<IError>&& error) noexcept : Parent(std::move(error)) {}
  explicit ErrorCrtp(StringView message) : Parent(StringView(kTypes), message) {}

 protected:
  ErrorCrtp(StringView types, StringView message) : Parent(types, message) {}
};

}  // namespace ozmi::detail

// Declares error class Name<void> with parent ParentClass and types string Types.
#define OZMI_DEFINE_ERROR(Name, ParentClass, Types)                                 \
  template <class = void>                                                         \
  class Name;                                                                     \
  ParentClass* OzmiErrorParent(Name<void>*);                                      \
  constexpr std::string_view OzmiErrorTypes(Name<void>*) { return Types; }        \
  template <>                                                                     \
  class Name<void> : public ::ozmi::detail::ErrorCrtp<Name<void>> {               \
   public:                                                                        \
    using ::ozmi::detail::ErrorCrtp<Name<void>>::ErrorCrtp;                       \
  };

namespace ozmi::iface::com::tarsil::ozmi::_ozmi_ {

// The root: no dotted name and no registry row; thrown when no row matches.
OZMI_DEFINE_ERROR(BaseError, ::ozmi::detail::ErrorImpl<void>, "")

}  // namespace ozmi::iface::com::tarsil::ozmi::_ozmi_

namespace ozmi {
using iface::com::tarsil::ozmi::_ozmi_::BaseError;
}  // namespace ozmi
