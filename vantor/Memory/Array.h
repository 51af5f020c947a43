#pragma once
// Checked heap arrays of one, two and three dimensions. Every access is checked and
// a bad one is a fatal error (Vantor::Errors::Fatal) naming the check.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace Memory {

// One block of `size()` default-constructed T (plain types start unspecified).
// Not copyable: it owns its block and frees it on destruction. Moving hands the
// block over and leaves the source empty.
template <class T>
class Array {
 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  Array(Array&& other) noexcept : m_Data(other.m_Data), m_Count(other.m_Count) {
    other.m_Data = nullptr;
    other.m_Count = 0;
  }
  Array& operator=(Array&& other) noexcept {
    std::swap(m_Data, other.m_Data);
    std::swap(m_Count, other.m_Count);
    return *this;
  }
  ~Array() { delete[] m_Data; }

  // Allocates n elements. Throws "already initialized" when storage exists and
  // "allocation failed" when n is negative or n * sizeof(T) does not fit in memory;
  // the count is recorded before the allocation is tried.
  void allocate(int32_t n) {
    if (m_Data != nullptr) VANTOR_FATAL_AT("Memory::Array - array already initialized");
    m_Count = n;
    // The byte size saturates instead of wrapping: an absurd n fails as an allocation.
    const std::size_t limit = std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T);
    if (n < 0 || static_cast<std::size_t>(n) > limit) {
      VANTOR_FATAL_AT("Memory::Array - allocation failed");
    }
    // Even n == 0 yields a block, so accesses report "out of bounds", not "violation".
    m_Data = new (std::nothrow) T[static_cast<std::size_t>(n)];
    if (m_Data == nullptr) VANTOR_FATAL_AT("Memory::Array - allocation failed");
  }

  int32_t size() const { return m_Count; }

  // The block for upload to and read-back from the GPU; null while empty.
  T* raw() { return m_Data; }
  const T* raw() const { return m_Data; }

  T& operator[](int32_t i) { return m_Data[check(i)]; }
  const T& operator[](int32_t i) const { return m_Data[check(i)]; }

  // Assigns `value` to every element.
  void fill(const T& value) {
    for (int32_t i = 0; i < m_Count; ++i) (*this)[i] = value;
  }

 private:
  int32_t check(int32_t i) const {
    if (m_Data == nullptr) VANTOR_FATAL_AT("Memory::Array - access violation");
    if (i < 0 || i >= m_Count) VANTOR_FATAL_AT("Memory::Array - access out of bounds");
    return i;
  }

  T* m_Data = nullptr;
  int32_t m_Count = 0;
};

// Saturating product of extents: a negative or overflowing size becomes -1, which
// `Array::allocate` refuses as an allocation failure.
inline int32_t extentProduct(int64_t a, int64_t b, int64_t c = 1) {
  if (a < 0 || b < 0 || c < 0) return -1;
  const int64_t limit = std::numeric_limits<int32_t>::max();
  if (a != 0 && b > limit / a) return -1;
  const int64_t ab = a * b;
  if (ab != 0 && c > limit / ab) return -1;
  return static_cast<int32_t>(ab * c);
}

// Element (x, y) lives at flat index x + y * width (x fastest).
template <class T>
class Array2D {
 public:
  // Throws like Array::allocate; extents whose product overflows fail as allocations.
  void allocate(int32_t width, int32_t height) {
    m_Array.allocate(extentProduct(width, height));
    m_XSize = width;
    m_YSize = height;
  }

  int32_t xsize() const { return m_XSize; }
  int32_t ysize() const { return m_YSize; }
  int32_t size() const { return m_Array.size(); }
  T* raw() { return m_Array.raw(); }
  const T* raw() const { return m_Array.raw(); }
  void fill(const T& value) { m_Array.fill(value); }

  T& operator()(int32_t x, int32_t y) { return m_Array[index(x, y)]; }
  const T& operator()(int32_t x, int32_t y) const { return m_Array[index(x, y)]; }

 private:
  int32_t index(int32_t x, int32_t y) const {
    checkExtent(x, m_XSize);
    checkExtent(y, m_YSize);
    return x + y * m_XSize;
  }
  void checkExtent(int32_t i, int32_t extent) const {
    if (m_Array.raw() == nullptr) VANTOR_FATAL_AT("Memory::Array - access violation");
    if (i < 0 || i >= extent) VANTOR_FATAL_AT("Memory::Array - access out of bounds");
  }

  Array<T> m_Array;
  int32_t m_XSize = 0;
  int32_t m_YSize = 0;
};

// Element (x, y, z) lives at flat index x + (y + z * ysize) * xsize.
template <class T>
class Array3D {
 public:
  // Throws like Array::allocate; extents whose product overflows fail as allocations.
  void allocate(int32_t xsize, int32_t ysize, int32_t zsize) {
    m_Array.allocate(extentProduct(xsize, ysize, zsize));
    m_XSize = xsize;
    m_YSize = ysize;
    m_ZSize = zsize;
  }

  int32_t xsize() const { return m_XSize; }
  int32_t ysize() const { return m_YSize; }
  int32_t zsize() const { return m_ZSize; }
  int32_t size() const { return m_Array.size(); }
  T* raw() { return m_Array.raw(); }
  const T* raw() const { return m_Array.raw(); }
  void fill(const T& value) { m_Array.fill(value); }

  T& operator()(int32_t x, int32_t y, int32_t z) { return m_Array[index(x, y, z)]; }
  const T& operator()(int32_t x, int32_t y, int32_t z) const { return m_Array[index(x, y, z)]; }

 private:
  int32_t index(int32_t x, int32_t y, int32_t z) const {
    checkExtent(x, m_XSize);
    checkExtent(y, m_YSize);
    checkExtent(z, m_ZSize);
    return x + (y + z * m_YSize) * m_XSize;
  }
  void checkExtent(int32_t i, int32_t extent) const {
    if (m_Array.raw() == nullptr) VANTOR_FATAL_AT("Memory::Array - access violation");
    if (i < 0 || i >= extent) VANTOR_FATAL_AT("Memory::Array - access out of bounds");
  }

  Array<T> m_Array;
  int32_t m_XSize = 0;
  int32_t m_YSize = 0;
  int32_t m_ZSize = 0;
};

}  // namespace Memory
}  // namespace Vantor
