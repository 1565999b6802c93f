// connectivity_control.node: the stand-in connectivity service's test control for
// JavaScript, the same as connectivity_stub/control.h. It links the service library, so a
// process that also loads the product finds the one service instance this controls.
//
// Texts go in as strings (UTF-8) or as Buffer / Uint8Array (any bytes) and come out as
// strings. Functions that read arguments throw a TypeError for a value of the wrong type.
#include <node_api.h>

#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "connectivity_stub/control.h"

namespace {

namespace stub = connectivity_stub;

// A failed Node-API call or an argument of the wrong type; thrown to JavaScript.
struct JsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every Node-API status other than napi_ok becomes a JsError naming the call, e.g. "Node-API call
// failed: napi_typeof". Entry then throws it to JavaScript as a TypeError, the same way as an
// argument of the wrong type.
void Check(napi_status status, const char* what) {
  if (status != napi_ok) throw JsError(std::string("Node-API call failed: ") + what);
}

// Every reader below uses this to test a value's JavaScript type before converting it. A failed
// query throws through Check instead of returning an unset type.
napi_valuetype TypeOf(napi_env env, napi_value v) {
  napi_valuetype t;
  Check(napi_typeof(env, v, &t), "napi_typeof");
  return t;
}

// ---- JavaScript to native.

std::string Text(napi_env env, napi_value v, const char* what) {
  // Buffers are tested first. A Node Buffer is also a Uint8Array, so the typed-array test below
  // catches only plain Uint8Arrays. In both cases the bytes are copied as they are, embedded zeros
  // included, with no UTF-8 check.
  bool isBuffer = false;
  Check(napi_is_buffer(env, v, &isBuffer), "napi_is_buffer");
  if (isBuffer) {
    void* data = nullptr;
    size_t size = 0;
    Check(napi_get_buffer_info(env, v, &data, &size), "napi_get_buffer_info");
    return std::string(static_cast<const char*>(data), size);
  }
  bool isTyped = false;
  Check(napi_is_typedarray(env, v, &isTyped), "napi_is_typedarray");
  // Other typed arrays, such as an Int16Array, are not taken as bytes. They fall through to the
  // string test and fail with "must be a string or bytes".
  if (isTyped) {
    napi_typedarray_type type;
    size_t length = 0;
    void* data = nullptr;
    Check(napi_get_typedarray_info(env, v, &type, &length, &data, nullptr, nullptr), "napi_get_typedarray_info");
    if (type == napi_uint8_array) return std::string(static_cast<const char*>(data), length);
  }
  if (TypeOf(env, v) != napi_string) throw JsError(std::string(what) + " must be a string or bytes");
  // The first call has no buffer and only measures the UTF-8 length in bytes, without terminator.
  // The second call gets size + 1 so that Node-API's terminator lands in the slot std::string
  // keeps past its last character. The string therefore holds exactly size bytes.
  size_t size = 0;
  Check(napi_get_value_string_utf8(env, v, nullptr, 0, &size), "napi_get_value_string_utf8");
  std::string s(size, '\0');
  Check(napi_get_value_string_utf8(env, v, s.data(), size + 1, &size), "napi_get_value_string_utf8");
  return s;
}

double Number(napi_env env, napi_value v, const char* what) {
  if (TypeOf(env, v) != napi_number) throw JsError(std::string(what) + " must be a number");
  double d = 0;
  Check(napi_get_value_double(env, v, &d), "napi_get_value_double");
  return d;
}

int32_t Int32(napi_env env, napi_value v, const char* what) {
  const double d = Number(env, v, what);
  // Range and integrality are checked on the double before the cast, so the cast cannot overflow.
  // For example, 1.5 fails because trunc gives 1, and 2147483648 fails the range. NaN fails too,
  // because every comparison with it is false.
  if (!(d >= -2147483648.0 && d <= 2147483647.0) || std::trunc(d) != d) {
    throw JsError(std::string(what) + " must be a 32-bit integer");
  }
  return static_cast<int32_t>(d);
}

bool Bool(napi_env env, napi_value v, const char* what) {
  if (TypeOf(env, v) != napi_boolean) throw JsError(std::string(what) + " must be a boolean");
  bool b = false;
  Check(napi_get_value_bool(env, v, &b), "napi_get_value_bool");
  return b;
}

// Returns the element handles without converting them. A hole in a sparse array comes back as
// undefined and then fails the caller's own type check.
std::vector<napi_value> Elements(napi_env env, napi_value v, const char* what) {
  bool isArray = false;
  Check(napi_is_array(env, v, &isArray), "napi_is_array");
  if (!isArray) throw JsError(std::string(what) + " must be an array");
  uint32_t length = 0;
  Check(napi_get_array_length(env, v, &length), "napi_get_array_length");
  std::vector<napi_value> elements(length);
  for (uint32_t i = 0; i < length; ++i) Check(napi_get_element(env, v, i, &elements[i]), "napi_get_element");
  return elements;
}

// Each element must be text as Text reads it. `what` names the whole array in the error, not the
// index.
std::vector<std::string> Texts(napi_env env, napi_value v, const char* what) {
  std::vector<std::string> texts;
  for (napi_value e : Elements(env, v, what)) texts.push_back(Text(env, e, what));
  return texts;
}

// The member `name` of an object, when it is there and not undefined.
bool Member(napi_env env, napi_value object, const char* name, napi_value& value) {
  // A member that is absent and one that is undefined both count as missing, so {name: undefined}
  // is treated like no member. Null counts as present, which ApplyAccessory uses to clear
  // macAddress.
  bool has = false;
  Check(napi_has_named_property(env, object, name, &has), "napi_has_named_property");
  if (!has) return false;
  Check(napi_get_named_property(env, object, name, &value), "napi_get_named_property");
  return TypeOf(env, value) != napi_undefined;
}

napi_value ObjectArg(napi_env env, napi_value v, const char* what) {
  // Only the type is checked. Null fails as well, since Node-API types it napi_null rather than
  // napi_object.
  if (TypeOf(env, v) != napi_object) throw JsError(std::string(what) + " must be an object");
  return v;
}

// Members left out keep zero, so {} gives the Instant {0, 0}. seconds is read as a double and cast
// to int64, which drops any fraction (1.9 gives 1). nanoseconds must be an exact 32-bit integer.
stub::Instant InstantOf(napi_env env, napi_value v, const char* what) {
  ObjectArg(env, v, what);
  stub::Instant i;
  napi_value m;
  if (Member(env, v, "seconds", m)) i.seconds = static_cast<int64_t>(Number(env, m, what));
  if (Member(env, v, "nanoseconds", m)) i.nanoseconds = Int32(env, m, what);
  return i;
}

// ---- Native to JavaScript.

napi_value Str(napi_env env, std::string_view s) {
  napi_value v;
  // The explicit size means the view needs no terminator, and embedded zero bytes are kept.
  Check(napi_create_string_utf8(env, s.data(), s.size(), &v), "napi_create_string_utf8");
  return v;
}

napi_value Num(napi_env env, double d) {
  napi_value v;
  Check(napi_create_double(env, d, &v), "napi_create_double");
  return v;
}

napi_value Boolean(napi_env env, bool b) {
  napi_value v;
  Check(napi_get_boolean(env, b, &v), "napi_get_boolean");
  return v;
}

napi_value Null(napi_env env) {
  napi_value v;
  Check(napi_get_null(env, &v), "napi_get_null");
  return v;
}

napi_value Undefined(napi_env env) {
  napi_value v;
  Check(napi_get_undefined(env, &v), "napi_get_undefined");
  return v;
}

napi_value NewObject(napi_env env) {
  napi_value v;
  Check(napi_create_object(env, &v), "napi_create_object");
  return v;
}

void Set(napi_env env, napi_value object, const char* name, napi_value value) {
  Check(napi_set_named_property(env, object, name, value), "napi_set_named_property");
}

template <class T, class F>
napi_value ArrayOf(napi_env env, const std::vector<T>& items, F make) {
  // Creates the array at its final length up front, then sets each element from make(item).
  // Accessories, strings, MAC bytes and listener errors all go through here.
  napi_value a;
  Check(napi_create_array_with_length(env, items.size(), &a), "napi_create_array_with_length");
  for (size_t i = 0; i < items.size(); ++i) {
    Check(napi_set_element(env, a, static_cast<uint32_t>(i), make(items[i])), "napi_set_element");
  }
  return a;
}

napi_value StrArray(napi_env env, const std::vector<std::string>& items) {
  return ArrayOf(env, items, [&](const std::string& s) { return Str(env, s); });
}

napi_value InstantValue(napi_env env, const stub::Instant& i) {
  napi_value o = NewObject(env);
  // Seconds pass through a double, the only JavaScript number type. The result has the same
  // {seconds, nanoseconds} shape that InstantOf reads.
  Set(env, o, "seconds", Num(env, static_cast<double>(i.seconds)));
  Set(env, o, "nanoseconds", Num(env, i.nanoseconds));
  return o;
}

// ---- Accessories: every member of stub::Accessory under its own name.

napi_value AccessoryValue(napi_env env, const stub::Accessory& a) {
  // Uses the member names and value shapes that ApplyAccessory reads: instants as objects, the MAC
  // address as six numbers or null, and icon as an object of three flags. An object returned by
  // accessories() can therefore be edited and passed back to putAccessory.
  napi_value o = NewObject(env);
  Set(env, o, "identity", Str(env, a.identity));
  Set(env, o, "name", Str(env, a.name));
  Set(env, o, "protocol", Str(env, a.protocol));
  Set(env, o, "category", Str(env, a.category));
  Set(env, o, "capabilities", StrArray(env, a.capabilities));
  Set(env, o, "associated", Boolean(env, a.associated));
  Set(env, o, "connected", Boolean(env, a.connected));
  Set(env, o, "discoverable", Boolean(env, a.discoverable));
  Set(env, o, "discovered", Boolean(env, a.discovered));
  Set(env, o, "autopairTarget", Boolean(env, a.autopairTarget));
  Set(env, o, "lastConnected", InstantValue(env, a.lastConnected));
  Set(env, o, "lastDisconnected", InstantValue(env, a.lastDisconnected));
  Set(env, o, "lastAssociation", InstantValue(env, a.lastAssociation));
  Set(env, o, "batteryLevel", Num(env, a.batteryLevel));
  Set(env, o, "firmwareVersion", Str(env, a.firmwareVersion));
  Set(env, o, "availableFirmwareVersion", Str(env, a.availableFirmwareVersion));
  Set(env, o, "serialNumber", Str(env, a.serialNumber));
  Set(env, o, "skuId", Str(env, a.skuId));
  Set(env, o, "vendorId", Num(env, a.vendorId));
  Set(env, o, "productId", Num(env, a.productId));
  // An accessory without a MAC address gets null rather than no member, so every member is always
  // present.
  if (a.macAddress) {
    const std::vector<uint8_t> bytes(a.macAddress->begin(), a.macAddress->end());
    Set(env, o, "macAddress", ArrayOf(env, bytes, [&](uint8_t b) { return Num(env, b); }));
  } else {
    Set(env, o, "macAddress", Null(env));
  }
  Set(env, o, "usbPath", Str(env, a.usbPath));
  Set(env, o, "interfaceLevel", Num(env, a.interfaceLevel));
  napi_value icon = NewObject(env);
  Set(env, icon, "orvia", Boolean(env, a.icon.orvia));
  Set(env, icon, "mic", Boolean(env, a.icon.mic));
  Set(env, icon, "orviaMic", Boolean(env, a.icon.orviaMic));
  Set(env, o, "icon", icon);
  Set(env, o, "pairingVariant", Str(env, a.pairingVariant));
  Set(env, o, "pairingKey", Str(env, a.pairingKey));
  Set(env, o, "expectedKey", Str(env, a.expectedKey));
  Set(env, o, "dfuFails", Boolean(env, a.dfuFails));
  Set(env, o, "forcedDfu", Boolean(env, a.forcedDfu));
  return o;
}

// Applies the members present in `o` to `a`.
void ApplyAccessory(napi_env env, napi_value o, stub::Accessory& a) {
  // The lambdas share `m` and read a member only when Member finds it. Anything left out or
  // undefined keeps the value already in `a`.
  napi_value m;
  const auto text = [&](const char* name, std::string& field) {
    if (Member(env, o, name, m)) field = Text(env, m, name);
  };
  const auto flag = [&](const char* name, bool& field) {
    if (Member(env, o, name, m)) field = Bool(env, m, name);
  };
  // Generic so that one helper serves both the int32_t fields and interfaceLevel, an int. The
  // value must pass Int32.
  const auto int32 = [&](const char* name, auto& field) {
    if (Member(env, o, name, m)) field = Int32(env, m, name);
  };
  const auto instant = [&](const char* name, stub::Instant& field) {
    if (Member(env, o, name, m)) field = InstantOf(env, m, name);
  };
  text("identity", a.identity);
  text("name", a.name);
  text("protocol", a.protocol);
  text("category", a.category);
  if (Member(env, o, "capabilities", m)) a.capabilities = Texts(env, m, "capabilities");
  flag("associated", a.associated);
  flag("connected", a.connected);
  flag("discoverable", a.discoverable);
  flag("discovered", a.discovered);
  flag("autopairTarget", a.autopairTarget);
  instant("lastConnected", a.lastConnected);
  instant("lastDisconnected", a.lastDisconnected);
  instant("lastAssociation", a.lastAssociation);
  int32("batteryLevel", a.batteryLevel);
  text("firmwareVersion", a.firmwareVersion);
  text("availableFirmwareVersion", a.availableFirmwareVersion);
  text("serialNumber", a.serialNumber);
  text("skuId", a.skuId);
  int32("vendorId", a.vendorId);
  int32("productId", a.productId);
  // Null clears the address. Any other value must be an array of exactly six integers from 0 to
  // 255, e.g. [0, 17, 34, 51, 68, 85]. Five elements, or a byte of 256, throws. The old address
  // stays in `a` in that case, because mac is assigned only after all six bytes pass.
  if (Member(env, o, "macAddress", m)) {
    if (TypeOf(env, m) == napi_null) {
      a.macAddress.reset();
    } else {
      const std::vector<napi_value> bytes = Elements(env, m, "macAddress");
      if (bytes.size() != 6) throw JsError("macAddress must have 6 bytes");
      std::array<uint8_t, 6> mac{};
      for (size_t i = 0; i < 6; ++i) {
        const int32_t b = Int32(env, bytes[i], "macAddress");
        if (b < 0 || b > 255) throw JsError("macAddress bytes must be 0 to 255");
        mac[i] = static_cast<uint8_t>(b);
      }
      a.macAddress = mac;
    }
  }
  text("usbPath", a.usbPath);
  int32("interfaceLevel", a.interfaceLevel);
  // Each flag is applied on its own, so {icon: {mic: true}} changes only mic.
  if (Member(env, o, "icon", m)) {
    ObjectArg(env, m, "icon");
    napi_value f;
    if (Member(env, m, "orvia", f)) a.icon.orvia = Bool(env, f, "icon.orvia");
    if (Member(env, m, "mic", f)) a.icon.mic = Bool(env, f, "icon.mic");
    if (Member(env, m, "orviaMic", f)) a.icon.orviaMic = Bool(env, f, "icon.orviaMic");
  }
  text("pairingVariant", a.pairingVariant);
  text("pairingKey", a.pairingKey);
  text("expectedKey", a.expectedKey);
  flag("dfuFails", a.dfuFails);
  flag("forcedDfu", a.forcedDfu);
}

// ---- Calls.

struct Args {
  napi_env env;
  std::vector<napi_value> values;

  napi_value At(size_t i, const char* what) const {
    // An argument passed as undefined is treated as missing, and the message names it, e.g.
    // "missing argument: identity".
    if (i >= values.size() || TypeOf(env, values[i]) == napi_undefined) {
      throw JsError(std::string("missing argument: ") + what);
    }
    return values[i];
  }
  bool Has(size_t i) const { return i < values.size() && TypeOf(env, values[i]) != napi_undefined; }
};

using Handler = napi_value (*)(const Args& args);

// Each handler gets its own instantiation, so every exported function is a plain napi_callback. No
// C++ exception is allowed to cross into Node-API. A JsError becomes a TypeError and any other
// std::exception a plain Error. The nullptr returned afterwards leaves the pending exception as
// the call's outcome.
template <Handler H>
napi_value Entry(napi_env env, napi_callback_info info) {
  try {
    // At most four arguments are read, the most any handler uses; extra ones are ignored.
    size_t argc = 4;
    napi_value argv[4];
    Check(napi_get_cb_info(env, info, &argc, argv, nullptr, nullptr), "napi_get_cb_info");
    // napi_get_cb_info reports how many arguments were actually passed, which may be more than
    // four. The vector therefore takes the smaller count.
    Args args{env, std::vector<napi_value>(argv, argv + std::min<size_t>(argc, 4))};
    return H(args);
  } catch (const JsError& e) {
    napi_throw_type_error(env, nullptr, e.what());
  } catch (const std::exception& e) {
    napi_throw_error(env, nullptr, e.what());
  }
  return nullptr;
}

stub::Scenario ScenarioOf(const Args& a) {
  // With no argument, the scenario comes from the environment, as when the library loads. With an
  // object, each member left out keeps the Scenario default (real time, no sync-final, the
  // service, the fixture), not the environment's value. Failures cannot be given here; failNext
  // adds them after install.
  if (!a.Has(0)) return stub::ScenarioFromEnvironment();
  napi_env env = a.env;
  napi_value o = ObjectArg(env, a.At(0, "scenario"), "scenario");
  stub::Scenario s;
  napi_value m;
  if (Member(env, o, "testClock", m)) s.testClock = Bool(env, m, "testClock");
  if (Member(env, o, "syncFinal", m)) s.syncFinal = Bool(env, m, "syncFinal");
  if (Member(env, o, "fixture", m)) s.fixture = Bool(env, m, "fixture");
  if (Member(env, o, "component", m)) {
    // Unknown words throw. For example, "no-component", the environment's spelling, is not
    // accepted here; "none" is.
    const std::string c = Text(env, m, "component");
    if (c == "service") {
      s.component = stub::Component::kService;
    } else if (c == "none") {
      s.component = stub::Component::kNone;
    } else if (c == "no-manager") {
      s.component = stub::Component::kWithoutManager;
    } else {
      throw JsError("component must be \"service\", \"none\" or \"no-manager\"");
    }
  }
  return s;
}

napi_value Install(const Args& a) {
  // Install replaces the whole service state, including failures, journal and listener references,
  // so anything set before it must be set again afterwards.
  stub::Install(ScenarioOf(a));
  return Undefined(a.env);
}

napi_value RegisterComponent(const Args& a) {
  stub::RegisterComponent();
  return Undefined(a.env);
}

napi_value Fixture(const Args& a) {
  // Fixture gives the default list as built fresh, not what is installed now. Accessories reads
  // the current list in list order.
  return ArrayOf(a.env, stub::Fixture(), [&](const stub::Accessory& x) { return AccessoryValue(a.env, x); });
}

napi_value Accessories(const Args& a) {
  return ArrayOf(a.env, stub::Accessories(), [&](const stub::Accessory& x) { return AccessoryValue(a.env, x); });
}

napi_value FindAccessory(const Args& a) {
  const auto found = stub::FindAccessory(Text(a.env, a.At(0, "identity"), "identity"));
  return found ? AccessoryValue(a.env, *found) : Null(a.env);
}

// Changes the members given of the accessory with that identity, or adds a new accessory
// made of the members given.
napi_value PutAccessory(const Args& a) {
  napi_value o = ObjectArg(a.env, a.At(0, "accessory"), "accessory");
  napi_value m;
  // The identity is required because it picks the accessory to change or names the new one.
  if (!Member(a.env, o, "identity", m)) throw JsError("accessory.identity is missing");
  const std::string identity = Text(a.env, m, "identity");
  // Starting from the stored copy makes this a partial update: only the members given change. A
  // new identity starts from a default Accessory, e.g. pairingVariant "CONSENT" and interfaceLevel
  // 1. All edits go to this local copy, so a member that throws in ApplyAccessory leaves the
  // service unchanged.
  stub::Accessory accessory = stub::FindAccessory(identity).value_or(stub::Accessory{});
  ApplyAccessory(a.env, o, accessory);
  stub::PutAccessory(std::move(accessory));
  return Undefined(a.env);
}

napi_value RemoveAccessory(const Args& a) {
  return Boolean(a.env, stub::RemoveAccessory(Text(a.env, a.At(0, "identity"), "identity")));
}

napi_value FailNext(const Args& a) {
  napi_value o = ObjectArg(a.env, a.At(0, "failure"), "failure");
  stub::Failure f;
  // The default is set before reading, so the message stays "injected failure" when left out, as
  // in QUOR_SIM_FAIL.
  f.message = "injected failure";
  napi_value m;
  if (!Member(a.env, o, "method", m)) throw JsError("failure.method is missing");
  f.method = Text(a.env, m, "method");
  if (!Member(a.env, o, "error", m)) throw JsError("failure.error is missing");
  // The error is a name such as "Busy", which Lineage expands to the full lineage. Any other text
  // is used as the lineage unchanged.
  f.lineage = stub::Lineage(Text(a.env, m, "error"));
  if (Member(a.env, o, "count", m)) f.count = Int32(a.env, m, "count");
  if (Member(a.env, o, "message", m)) f.message = Text(a.env, m, "message");
  if (Member(a.env, o, "identity", m)) f.identity = Text(a.env, m, "identity");
  stub::FailNext(std::move(f));
  return Undefined(a.env);
}

napi_value AnswerAbnormally(const Args& a) {
  // Static, so the table is built once. JavaScript names in lower camel case map to Abnormal
  // values, and an unknown name throws rather than picking a default.
  static const std::map<std::string, stub::Abnormal, std::less<>> kKinds = {
      {"nullResult", stub::Abnormal::kNullResult},
      {"valueWithError", stub::Abnormal::kValueWithError},
      {"boolWord2", stub::Abnormal::kBoolWord2},
      {"boolWord3", stub::Abnormal::kBoolWord3},
      {"filledResultWithError", stub::Abnormal::kFilledResultWithError},
      {"taggedQueryAnswer", stub::Abnormal::kTaggedQueryAnswer},
  };
  napi_value o = ObjectArg(a.env, a.At(0, "answer"), "answer");
  stub::AbnormalAnswer answer;
  napi_value m;
  // method and kind are required. count defaults to 1, and identity defaults to empty, which
  // control.h defines as any accessory.
  if (!Member(a.env, o, "method", m)) throw JsError("answer.method is missing");
  answer.method = Text(a.env, m, "method");
  if (!Member(a.env, o, "kind", m)) throw JsError("answer.kind is missing");
  const auto kind = kKinds.find(Text(a.env, m, "kind"));
  if (kind == kKinds.end()) throw JsError("answer.kind is not an abnormal answer");
  answer.kind = kind->second;
  if (Member(a.env, o, "count", m)) answer.count = Int32(a.env, m, "count");
  if (Member(a.env, o, "identity", m)) answer.identity = Text(a.env, m, "identity");
  stub::AnswerAbnormally(std::move(answer));
  return Undefined(a.env);
}

napi_value SetSyncFinal(const Args& a) {
  stub::SetSyncFinal(Bool(a.env, a.At(0, "on"), "on"));
  return Undefined(a.env);
}

napi_value HoldRunEnds(const Args& a) {
  stub::HoldRunEnds(Bool(a.env, a.At(0, "on"), "on"));
  return Undefined(a.env);
}

// Milliseconds, fractions allowed.
napi_value Advance(const Args& a) {
  const double ms = Number(a.env, a.At(0, "milliseconds"), "milliseconds");
  // Negative values and NaN fail this test, since every comparison with NaN is false. Fractions
  // are kept down to the nanosecond: 1.5 ms becomes llround(1.5e6) = 1,500,000 ns.
  if (!(ms >= 0 && ms < 1e15)) throw JsError("milliseconds must be 0 or more");
  stub::AdvanceClock(std::chrono::nanoseconds(static_cast<int64_t>(std::llround(ms * 1e6))));
  return Undefined(a.env);
}

napi_value Now(const Args& a) { return InstantValue(a.env, stub::Now()); }

// idle(timeoutMs = 10000): a promise of true when every notification has been delivered,
// false on time-out. The waiting runs off the JavaScript thread.
struct IdleWork {
  // Allocated by Idle and freed by the complete callback. work and deferred are kept here so that
  // callback can delete the work and settle the promise.
  napi_async_work work = nullptr;
  napi_deferred deferred = nullptr;
  std::chrono::milliseconds timeout{10000};
  // Written by the execute callback on a worker thread. Read only by the complete callback, which
  // Node-API runs on the JavaScript thread after execute has finished.
  bool idle = false;
};

napi_value Idle(const Args& a) {
  auto* w = new IdleWork;
  // The cast truncates a fractional timeout toward zero, so 2.7 waits at most 2 ms.
  if (a.Has(0)) w->timeout = std::chrono::milliseconds(static_cast<int64_t>(Number(a.env, a.At(0, "timeout"), "timeout")));
  napi_value promise;
  napi_value name = Str(a.env, "connectivity.idle");
  // The || chain stops at the first step that fails. w is then freed and the call throws, so no
  // promise is returned.
  if (napi_create_promise(a.env, &w->deferred, &promise) != napi_ok ||
      napi_create_async_work(
          a.env, nullptr, name, [](napi_env, void* data) {
            // Runs on a Node worker thread, so blocking in WaitIdle does not stop JavaScript. This
            // thread is not a notifier thread, so WaitIdle does not refuse the call. No Node-API
            // function is called here.
            auto* work = static_cast<IdleWork*>(data);
            work->idle = stub::WaitIdle(work->timeout);
          },
          [](napi_env env, napi_status, void* data) {
            // Back on the JavaScript thread, this settles the promise with the result, then frees
            // the async work and the IdleWork. The status argument is not looked at.
            auto* work = static_cast<IdleWork*>(data);
            napi_value result;
            napi_get_boolean(env, work->idle, &result);
            napi_resolve_deferred(env, work->deferred, result);
            napi_delete_async_work(env, work->work);
            delete work;
          },
          w, &w->work) != napi_ok ||
      napi_queue_async_work(a.env, w->work) != napi_ok) {
    delete w;
    throw JsError("cannot start waiting");
  }
  return promise;
}

napi_value Emit(const Args& a) {
  // Built once, like the table in AnswerAbnormally. It maps JavaScript names to Note values, and
  // an unknown kind throws.
  static const std::map<std::string, stub::Note, std::less<>> kKinds = {
      {"criticalError", stub::Note::kCriticalError},
      {"discoveryStarted", stub::Note::kDiscoveryStarted},
      {"discoveryStopped", stub::Note::kDiscoveryStopped},
      {"discovered", stub::Note::kDiscovered},
      {"visibilityStarted", stub::Note::kVisibilityStarted},
      {"visibilityStopped", stub::Note::kVisibilityStopped},
      {"autoPairState", stub::Note::kAutoPairState},
      {"autoPaired", stub::Note::kAutoPaired},
      {"associationState", stub::Note::kAssociationState},
      {"connectionState", stub::Note::kConnectionState},
      {"pairingRequest", stub::Note::kPairingRequest},
      {"pairingCompleted", stub::Note::kPairingCompleted},
      {"batteryLevel", stub::Note::kBatteryLevel},
      {"nameChanged", stub::Note::kNameChanged},
      {"aliasAdded", stub::Note::kAliasAdded},
      {"aliasRemoved", stub::Note::kAliasRemoved},
      {"firmwareVersionAvailable", stub::Note::kFirmwareVersionAvailable},
      {"dfuStarted", stub::Note::kDfuStarted},
      {"dfuUpdated", stub::Note::kDfuUpdated},
      {"dfuFailed", stub::Note::kDfuFailed},
  };
  napi_env env = a.env;
  napi_value o = ObjectArg(env, a.At(0, "notification"), "notification");
  stub::Notification n;
  napi_value m;
  if (!Member(env, o, "kind", m)) throw JsError("notification.kind is missing");
  const auto kind = kKinds.find(Text(env, m, "kind"));
  if (kind == kKinds.end()) throw JsError("notification.kind is not a notification");
  n.kind = kind->second;
  // Members left out keep the Notification defaults: empty texts and lists, number 0,
  // withInformation true and reason "NO_ERROR". control.h lists which members each kind uses.
  if (Member(env, o, "identity", m)) n.identity = Text(env, m, "identity");
  if (Member(env, o, "identities", m)) n.identities = Texts(env, m, "identities");
  if (Member(env, o, "text", m)) n.text = Text(env, m, "text");
  if (Member(env, o, "key", m)) n.key = Text(env, m, "key");
  if (Member(env, o, "number", m)) n.number = Int32(env, m, "number");
  if (Member(env, o, "withInformation", m)) n.withInformation = Bool(env, m, "withInformation");
  if (Member(env, o, "reason", m)) n.reason = Text(env, m, "reason");
  stub::Emit(std::move(n));
  return Undefined(env);
}

napi_value Journal(const Args& a) { return StrArray(a.env, stub::Journal()); }

napi_value ClearJournal(const Args& a) {
  stub::ClearJournal();
  return Undefined(a.env);
}

napi_value ListenerErrors(const Args& a) {
  // Each error becomes {method, lineage, message}, in the order ListenerErrors returns them.
  return ArrayOf(a.env, stub::ListenerErrors(), [&](const stub::ListenerError& e) {
    napi_value o = NewObject(a.env);
    Set(a.env, o, "method", Str(a.env, e.method));
    Set(a.env, o, "lineage", Str(a.env, e.lineage));
    Set(a.env, o, "message", Str(a.env, e.message));
    return o;
  });
}

napi_value ClearListenerErrors(const Args& a) {
  stub::ClearListenerErrors();
  return Undefined(a.env);
}

napi_value Counters(const Args& a) {
  const stub::Counters c = stub::GetCounters();
  napi_value o = NewObject(a.env);
  // The counts are size_t and are handed over as doubles, which hold them exactly up to 2^53.
  Set(a.env, o, "objects", Num(a.env, static_cast<double>(c.objects)));
  Set(a.env, o, "subscriptions", Num(a.env, static_cast<double>(c.subscriptions)));
  Set(a.env, o, "listenerReferences", Num(a.env, static_cast<double>(c.listenerReferences)));
  Set(a.env, o, "pendingNotifications", Num(a.env, static_cast<double>(c.pendingNotifications)));
  return o;
}

napi_value ComponentReferences(const Args& a) {
  return Num(a.env, static_cast<double>(stub::ComponentReferences()));
}

napi_value DiscoveryRunning(const Args& a) { return Boolean(a.env, stub::DiscoveryRunning()); }
napi_value AutoPairRunning(const Args& a) { return Boolean(a.env, stub::AutoPairRunning()); }
napi_value VisibilityStarted(const Args& a) { return Boolean(a.env, stub::VisibilityStarted()); }
napi_value PendingPairingRequests(const Args& a) { return StrArray(a.env, stub::PendingPairingRequests()); }

napi_property_descriptor Method(const char* name, napi_callback call) {
  // Enumerable only, so the functions show up in Object.keys of the module but are neither
  // writable nor configurable.
  return {name, nullptr, call, nullptr, nullptr, nullptr, napi_enumerable, nullptr};
}

}  // namespace

NAPI_MODULE_INIT() {
  // Each name is bound to Entry of the handler of the same name above, so every method gets the
  // same argument reading and exception conversion.
  const napi_property_descriptor methods[] = {
      Method("install", Entry<Install>),
      Method("registerComponent", Entry<RegisterComponent>),
      Method("fixture", Entry<Fixture>),
      Method("accessories", Entry<Accessories>),
      Method("findAccessory", Entry<FindAccessory>),
      Method("putAccessory", Entry<PutAccessory>),
      Method("removeAccessory", Entry<RemoveAccessory>),
      Method("failNext", Entry<FailNext>),
      Method("answerAbnormally", Entry<AnswerAbnormally>),
      Method("setSyncFinal", Entry<SetSyncFinal>),
      Method("holdRunEnds", Entry<HoldRunEnds>),
      Method("advance", Entry<Advance>),
      Method("now", Entry<Now>),
      Method("idle", Entry<Idle>),
      Method("emit", Entry<Emit>),
      Method("journal", Entry<Journal>),
      Method("clearJournal", Entry<ClearJournal>),
      Method("listenerErrors", Entry<ListenerErrors>),
      Method("clearListenerErrors", Entry<ClearListenerErrors>),
      Method("counters", Entry<Counters>),
      Method("componentReferences", Entry<ComponentReferences>),
      Method("discoveryRunning", Entry<DiscoveryRunning>),
      Method("autoPairRunning", Entry<AutoPairRunning>),
      Method("visibilityStarted", Entry<VisibilityStarted>),
      Method("pendingPairingRequests", Entry<PendingPairingRequests>),
  };
  // If defining the methods fails, nullptr is returned instead of exports.
  if (napi_define_properties(env, exports, sizeof methods / sizeof methods[0], methods) != napi_ok) return nullptr;
  return exports;
}
