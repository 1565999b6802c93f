// Finding the service's own objects from their faces, and the framework calls the service
// makes: errors, releases, listener references.
#include <map>
#include <mutex>
#include <stdexcept>

#include "faces.h"
#include "lineages.h"
#include "object_base.h"
#include "ozmi/abi/library.h"
#include "ozmi/detail/error-impl.h"
#include "ozmi_stub/control.h"

namespace connectivity_sim {
namespace {

namespace abi = ozmi::abi;

// Maps each tracked face to the kind it was tracked under and the Own behind it; mu guards byFace,
// since objects are tracked and destroyed on any thread.
struct OwnObjects {
  std::mutex mu;
  std::map<const void*, std::pair<OwnKind, const Own*>> byFace;
};

OwnObjects& Owned() {
  static OwnObjects* const owned = new OwnObjects;  // never destroyed: objects may outlive statics
  return *owned;
}

}  // namespace

// Keeps face_ so the destructor can drop the entry. Tracking a face that is already present
// overwrites its entry, so the last Own to track a face is the one found.
void Own::Track(const void* face, OwnKind kind) {
  face_ = face;
  OwnObjects& o = Owned();
  std::lock_guard lock(o.mu);
  o.byFace[face] = {kind, this};
}

Own::~Own() {
  // An Own that was never tracked has a null face_ and leaves the table alone.
  if (face_ == nullptr) return;
  OwnObjects& o = Owned();
  std::lock_guard lock(o.mu);
  o.byFace.erase(face_);
}

const Own* FindOwn(const void* face, OwnKind kind) {
  if (face == nullptr) return nullptr;
  OwnObjects& o = Owned();
  std::lock_guard lock(o.mu);
  const auto it = o.byFace.find(face);
  // A face is found only when it was tracked under the same kind; null, an unknown pointer or a
  // face of another kind all give nullptr. The pointer is returned after the lock is given back.
  return it != o.byFace.end() && it->second.first == kind ? it->second.second : nullptr;
}

std::string JournalName(const View<cc::IAccessory>& accessory) {
  // For journal text this never raises: a null accessory reads "null" and one this service did not
  // make reads "?".
  if (!accessory) return "null";
  const auto* own = FindOwnAs<OwnAccessory>(accessory.get(), OwnKind::kAccessory);
  return own == nullptr ? "?" : own->identity();
}

std::string RequireAccessory(const View<cc::IAccessory>& accessory) {
  if (!accessory) Raise(lineage::kNullPointer, "null accessory");
  const auto* own = FindOwnAs<OwnAccessory>(accessory.get(), OwnKind::kAccessory);
  if (own == nullptr) Raise(lineage::kInvalidArgument, "not an accessory of this service");
  return own->identity();
}

// Only null is refused; const is cast away so the pointer can be passed on as a plain void*.
void* RequireListener(const void* listener) {
  if (listener == nullptr) Raise(lineage::kNullPointer, "null listener");
  return const_cast<void*>(listener);
}

void* NewErrorObject(std::string_view lineageText, std::string_view message) {
  void* process = OzmiGetProcessObject(ids::kIProcess.hash);
  // Without the process object no framework error can be built, so a plain runtime_error is thrown
  // instead.
  if (process == nullptr) throw std::runtime_error("no process object");
  const abi::AbiResult r = abi::SlotOf<abi::slot::MakeError>(process, abi::slots::kProcessMakeError)(
      process, lineageText.data(), lineageText.size(), message.data(), message.size());
  // When the MakeError slot reports its own error, that error object is returned; otherwise the
  // new object comes from value. Raise throws whichever comes back.
  return r.error != nullptr ? r.error : reinterpret_cast<void*>(r.value);
}

void Raise(std::string_view lineageText, std::string_view message) {
  throw ozmi::BaseError<void>(
      BasePtr<ozmi::iface::com::tarsil::ozmi::IError>::Adopt(static_cast<ozmi::iface::com::tarsil::ozmi::IError*>(
          NewErrorObject(lineageText, message))));
}

void ReleaseFace(void* face) {
  // Null is accepted and ignored, so optional faces can be released without a check.
  if (face != nullptr) abi::SlotOf<abi::slot::Release>(face, abi::slots::kRelease)(face);
}

// Both fall back to "?" when the error yields no lineage or message.
std::string ErrorLineage(void* error) { return ozmi_stub::ErrorTypes(error).value_or("?"); }
std::string ErrorMessage(void* error) { return ozmi_stub::ErrorMessage(error).value_or("?"); }

}  // namespace connectivity_sim
