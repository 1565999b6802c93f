// Framework text: the owning BaseString<char> (a zero-terminated character array in the
// shared record, 30 characters inline) and the non-owning StringView.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ozmi/detail/array-impl.h"

namespace ozmi::detail {

// Declared ahead so StringView can name it; the converting constructor is defined after the class,
// near the end of this namespace.
template <class C>
class BaseString;

// {data, size}: passed to a method table as two words; no terminator implied.
class StringView {
 public:
  // A default-built view points at a literal rather than null, with size 0.
  constexpr StringView() = default;
  constexpr StringView(const char* data, size_t size) : data_(data), size_(size) {}
  // s must be non-null and zero-terminated; strlen gives the size, so the terminator is not part
  // of the view.
  StringView(const char* s) : data_(s), size_(std::strlen(s)) {}  // NOLINT: implicit by design
  constexpr StringView(std::string_view s) : data_(s.data()), size_(s.size()) {}  // NOLINT
  // The view holds no copy and stays usable only while s is alive and unchanged.
  StringView(const std::string& s) : data_(s.data()), size_(s.size()) {}           // NOLINT
  StringView(const BaseString<char>& s);                                            // NOLINT

  constexpr const char* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr operator std::string_view() const { return {data_, size_}; }  // NOLINT

  // Compares characters, not pointers.
  friend bool operator==(StringView a, StringView b) {
    return std::string_view(a) == std::string_view(b);
  }

 private:
  const char* data_ = "";
  size_t size_ = 0;
};
// Two 8-byte words, the pair that crosses a method table.
static_assert(sizeof(StringView) == 16);

// Private base: only the members listed below are reachable through a String.
template <>
class BaseString<char> : BaseArray<char, ArrayPolicyZ> {
  using Base = BaseArray<char, ArrayPolicyZ>;

 public:
  using Base::Abi;
  using Base::begin;
  using Base::capacity;
  using Base::cbegin;
  using Base::cend;
  using Base::data;
  using Base::empty;
  using Base::end;
  using Base::reserve;
  using Base::resize;
  using Base::size;
  using Base::operator[];

  BaseString() = default;
  BaseString(const char* s) : BaseString(s, s + std::strlen(s)) {}  // NOLINT
  BaseString(const char* first, const char* last) { Base::insert(cend(), first, last); }
  explicit BaseString(StringView v) : BaseString(v.begin(), v.end()) {}
  BaseString(const BaseString& other) : Base(other) {}
  BaseString(BaseString&& other) noexcept : Base(std::move(other)) {}
  ~BaseString() = default;

  BaseString& operator=(BaseString&& other) noexcept {
    Base::operator=(std::move(other));
    return *this;
  }
  BaseString& operator=(const BaseString& other) {
    // Skipping self-assignment keeps assign from reading a range it is replacing.
    if (this != &other) Base::assign(other.cbegin(), other.cend());
    return *this;
  }
  // Safe when view points into this string's own characters.
  BaseString& operator=(StringView view) {
    // When the view starts inside this string, its characters are copied out first, so assign
    // never reads from storage it is rewriting.
    if (Aliases(view)) {
      const BaseString copy(view);
      Base::assign(copy.cbegin(), copy.cend());
    } else {
      Base::assign(view.begin(), view.end());
    }
    return *this;
  }
  BaseString& operator=(const char* s) { return *this = StringView(s); }

  // Throws std::out_of_range "index out of range" when index > size().
  void insert(size_t index, StringView view) {
    // index may equal size(), which appends: for "ab", insert(2, "c") gives "abc", while insert(3,
    // ...) throws. Aliasing views are copied first, as in operator=.
    if (index > size()) throw std::out_of_range("index out of range");
    if (Aliases(view)) {
      const BaseString copy(view);
      Base::insert(cbegin() + index, copy.cbegin(), copy.cend());
    } else {
      Base::insert(cbegin() + index, view.begin(), view.end());
    }
  }
  void append(StringView view) { insert(size(), view); }

  const char* c_str() const { return data(); }
  operator std::string_view() const { return {data(), size()}; }  // NOLINT
  std::string str() const { return std::string(data(), size()); }
  explicit operator std::string() const { return str(); }

 private:
  // Only the start is tested, against [cbegin(), cend()): an empty string, or a view beginning at
  // cend(), never counts as aliasing.
  bool Aliases(StringView v) const { return v.data() >= cbegin() && v.data() < cend(); }
};
static_assert(sizeof(BaseString<char>) == 32);

inline StringView::StringView(const BaseString<char>& s) : data_(s.data()), size_(s.size()) {}

inline bool operator==(const BaseString<char>& a, StringView b) { return StringView(a) == b; }
inline bool operator==(const BaseString<char>& a, const BaseString<char>& b) {
  return StringView(a) == StringView(b);
}

}  // namespace ozmi::detail

namespace ozmi {
using String = detail::BaseString<char>;
using detail::StringView;
}  // namespace ozmi

template <>
struct std::hash<ozmi::detail::BaseString<char>> {
  // Hashes the same characters std::string_view would, so strings that are equal under operator==
  // hash alike.
  size_t operator()(const ozmi::detail::BaseString<char>& s) const noexcept {
    return std::hash<std::string_view>{}(std::string_view(s));
  }
};
