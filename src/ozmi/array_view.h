// {first element, count}: a non-owning view of elements that someone else keeps, such as
// an array lent through a method table or the bytes written into a log message.
#pragma once

#include <cstddef>

namespace ozmi {

template <class T>
class ArrayView {
 public:
  constexpr ArrayView() = default;
  constexpr ArrayView(T* first, size_t count) : first_(first), count_(count) {}

  constexpr T* data() const { return first_; }
  constexpr size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr T* begin() const { return first_; }
  constexpr T* end() const { return first_ + count_; }
  constexpr T& operator[](size_t i) const { return first_[i]; }

 private:
  T* first_ = nullptr;
  size_t count_ = 0;
};

}  // namespace ozmi
