// Framework arrays: the type-erased record operations and the typed BaseArray over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "ozmi/abi/array-inl.h"
#include "ozmi/detail/assert-inl.h"
#include "ozmi/detail/int_cast-inl.h"

namespace ozmi::detail {

inline constexpr const char kArraySource[] = "ozmi/detail/array-impl";

enum class ArrayStorage : unsigned char { SMALL = OZMI_ARRAY_SMALL, LARGE = OZMI_ARRAY_LARGE };

// One terminator element after the contents (character arrays) or none.
struct ArrayPolicyZ {
  static constexpr unsigned kZ = 1;
};
struct ArrayPolicyNonZ {
  static constexpr unsigned kZ = 0;
};

template <class = void>
class ArrayTe;

// The record itself; every operation takes the schema of the element type.
template <>
class ArrayTe<void> {
 public:
  OzmiAbiArray* Abi() { return &abi_; }
  const OzmiAbiArray* Abi() const { return &abi_; }

  size_t Size(OzmiArraySchema schema) const { return OzmiArrayGetSize(&abi_, schema); }
  void* Data(OzmiArraySchema schema) const;
  ArrayStorage Storage(OzmiArraySchema schema) const;
  size_t CapacityRaw(OzmiArraySchema schema) const;
  static size_t SmallCapacityRaw(OzmiArraySchema schema);
  size_t Capacity(OzmiArraySchema schema) const;
  static size_t MaxSize(OzmiArraySchema schema);

  // Asks the framework library for room for newCapacity elements; raises its error.
  void ChangeCapacity(OzmiArraySchema schema, ArrayElementCallback callback, size_t newCapacity,
                      int32_t flags, ArrayHoleRequest* request);

 protected:
  ArrayTe() = default;
  ~ArrayTe() = default;

  void SetSize(OzmiArraySchema schema, size_t size);
  void InitEmpty(OzmiArraySchema schema);

  OzmiAbiArray abi_;
};
static_assert(sizeof(ArrayTe<void>) == 32);

template <class T>
constexpr unsigned AlignLog2() {
  unsigned i = 0;
  while ((size_t{1} << i) != alignof(T)) ++i;
  return i;
}

template <class T, class Policy>
class BaseArray : ArrayTe<void> {
  static_assert(std::is_nothrow_move_constructible_v<T>);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr bool kTrivial = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

  static constexpr OzmiArraySchema Schema() {
    return OzmiArraySchema{sizeof(T),
                           IntCastAssume<unsigned char>(AlignLog2<T>()),
                           std::is_same_v<T, char> ? 1u : 0u,
                           kTrivial ? 1u : 0u,
                           Policy::kZ,
                           0};
  }

  static ArrayElementCallback Callback() {
    if constexpr (kTrivial) {
      return {nullptr, 0};
    } else {
      return {&ElementFn, 0};
    }
  }

  BaseArray() { InitEmpty(Schema()); }
  BaseArray(const BaseArray& other) : BaseArray() { insert(begin(), other.begin(), other.end()); }
  BaseArray(BaseArray&& other) noexcept : BaseArray() { TakeFrom(other); }
  ~BaseArray() { OzmiArrayDestroy(&abi_, Schema(), Callback()); }

  // The source is read before the old contents are released: releasing an element may
  // free the object that holds the source.
  BaseArray& operator=(const BaseArray& other) {
    if (this == &other) return *this;
    if constexpr (kTrivial) {
      assign(other.begin(), other.end());
    } else {
      *this = BaseArray(other);
    }
    return *this;
  }

  BaseArray& operator=(BaseArray&& other) noexcept {
    if (this == &other) return *this;
    BaseArray old;
    old.TakeFrom(*this);
    TakeFrom(other);
    return *this;  // old releases the former contents here
  }

  size_t size() const { return Size(Schema()); }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return Capacity(Schema()); }
  T* data() { return static_cast<T*>(Data(Schema())); }
  const T* data() const { return static_cast<const T*>(Data(Schema())); }
  iterator begin() { return data(); }
  iterator end() { return data() + size(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }

  using ArrayTe<void>::Abi;
  static size_t max_size() { return MaxSize(Schema()); }

  void reserve(size_t n) {
    if (capacity() < n) ChangeCapacity(Schema(), Callback(), n, 0, nullptr);
  }

  // Characters only: new characters are left unwritten.
  void resize(size_t n) {
    static_assert(kTrivial);
    const size_t s = size();
    if (n < s) {
      erase(begin() + n, end());
    } else if (n > s) {
      OpenHole(s, n - s, [hole = n - s](T*) { return hole; });
    }
  }

  template <class It>
  iterator insert(const_iterator pos, It first, It last) {
    const size_t index = static_cast<size_t>(pos - cbegin());
    if (first == last) return begin() + index;
    const size_t count = static_cast<size_t>(std::distance(first, last));
    OpenHole(index, count, [&](T* hole) {
      size_t built = 0;
      try {
        for (It it = first; it != last; ++it, ++built) new (hole + built) T(*it);
      } catch (...) {
        std::destroy_n(hole, built);
        throw;
      }
      return count;
    });
    return begin() + index;
  }

  template <class It>
  void assign(It first, It last) {
    erase(begin(), end());
    insert(begin(), first, last);
  }

  iterator erase(const_iterator first, const_iterator last) {
    OZMI_ASSERT(kArraySource, this->cbegin() <= first);
    OZMI_ASSERT(kArraySource, first <= last);
    OZMI_ASSERT(kArraySource, last <= this->cend());
    const size_t index = static_cast<size_t>(first - cbegin());
    const size_t n = static_cast<size_t>(last - first);
    if (n == 0) return begin() + index;
    T* p = begin() + index;
    std::destroy_n(p, n);
    MoveDown(p + n, end() + Policy::kZ, n);
    SetSize(Schema(), size() - n);
    return begin() + index;
  }

 protected:
  // Opens initial_hole_size slots at index, lets fill construct into them and closes
  // what it did not use. fill(T* hole) returns the number of elements it constructed.
  template <class Fill>
  void OpenHole(size_t index, size_t initial_hole_size, Fill&& fill) {
    constexpr OzmiArraySchema s = Schema();
    const size_t oldSize = size();
    const size_t desired_size = SafeAdd<size_t>(oldSize, initial_hole_size);
    ArrayHoleRequest request{index, initial_hole_size, 0};
    if (capacity() < desired_size) ChangeCapacity(s, Callback(), desired_size, 0, &request);
    OZMI_ASSERT(kArraySource, this->capacity() >= desired_size);
    T* pos = data() + index;
    T* oldEnd = data() + oldSize + Policy::kZ;
    if (!request.done) MoveUp(pos, oldEnd, initial_hole_size);
    T* holeEnd = pos + initial_hole_size;
    T* newEnd = oldEnd + initial_hole_size;
    size_t final_hole_size;
    try {
      final_hole_size = fill(pos);
    } catch (...) {
      MoveDown(holeEnd, newEnd, initial_hole_size);
      throw;
    }
    OZMI_ASSERT(kArraySource, final_hole_size <= initial_hole_size);
    const size_t unused = initial_hole_size - final_hole_size;
    if (unused != 0) MoveDown(holeEnd, newEnd, unused);
    SetSize(s, desired_size - unused);
  }

 private:
  // Element function of the schema: relocates count elements to dst, or destroys them.
  static void ElementFn(void* elements, void* dst, size_t count, uintptr_t) noexcept {
    T* src = static_cast<T*>(elements);
    if (dst != nullptr) {
      T* to = static_cast<T*>(dst);
      for (size_t i = 0; i < count; ++i) {
        new (to + i) T(std::move(src[i]));
        src[i].~T();
      }
    } else {
      std::destroy_n(src, count);
    }
  }

  // This array is empty: takes over the source's contents and leaves the source empty.
  void TakeFrom(BaseArray& other) noexcept {
    constexpr OzmiArraySchema s = Schema();
    if constexpr (kTrivial) {
      other.Storage(s);  // checks the source's storage kind
      std::memcpy(&abi_, &other.abi_, sizeof abi_);
    } else if (other.Storage(s) == ArrayStorage::LARGE) {
      std::memcpy(&abi_, &other.abi_, sizeof abi_);
    } else {
      // Inline elements move one by one; the inline capacity never needs the library.
      T* src = other.data();
      const size_t n = other.size();
      T* dst = data();
      for (size_t i = 0; i < n; ++i) {
        new (dst + i) T(std::move(src[i]));
        src[i].~T();
      }
      SetSize(s, n);
    }
    other.InitEmpty(s);
  }

  // Moves [first, last) up by n, last element first.
  static void MoveUp(T* first, T* last, size_t n) {
    if constexpr (kTrivial) {
      std::memmove(first + n, first, static_cast<size_t>(last - first) * sizeof(T));
    } else {
      for (T* p = last; p != first;) {
        --p;
        new (p + n) T(std::move(*p));
        p->~T();
      }
    }
  }

  // Moves [first, last) down by n, first element first.
  static void MoveDown(T* first, T* last, size_t n) {
    if constexpr (kTrivial) {
      std::memmove(first - n, first, static_cast<size_t>(last - first) * sizeof(T));
    } else {
      for (T* p = first; p != last; ++p) {
        new (p - n) T(std::move(*p));
        p->~T();
      }
    }
  }
};

}  // namespace ozmi::detail
