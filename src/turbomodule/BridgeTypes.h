// Bridge types that the argument type check recognises by identity only; no conversion
// reads or writes them.
#pragma once

namespace com::tarsil::vantor::turbomodule {

class ArrayBuffer {};
class BigInt {};
class Error {};

namespace proxy {
class JSObject {};
class JSArray {};
}  // namespace proxy

}  // namespace com::tarsil::vantor::turbomodule
