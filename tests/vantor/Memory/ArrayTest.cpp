/*
 * Checks one-, two- and three-dimensional arrays: the errors for bad access, sizes that cannot be
 * allocated, and the order of elements in raw storage. Calls expected to fail go through one
 * helper that turns the thrown Fatal into its message, which is then compared as text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vantor/Memory/Array.h"

using namespace Vantor::Memory;

namespace {

// The message of the Fatal that `f` throws, without its ", file ..., line ..." tail.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const Vantor::Errors::Fatal& e) {
    std::string m = e.message();
    return m.substr(0, m.find(", file "));
  }
  // Reached only when f throws nothing; an exception of another type passes on to the test
  // framework.
  return "no error";
}

const char* kViolation = "Memory::Array - access violation";
const char* kOutOfBounds = "Memory::Array - access out of bounds";
const char* kAllocFailed = "Memory::Array - allocation failed";

}  // namespace

TEST(Array, AccessChecks) {
  Array<int> empty;
  EXPECT_EQ(failure([&] { empty[0]; }), kViolation);

  // A zero-sized allocation still counts as allocated, so index 0 is out of bounds and not an
  // access violation.
  Array<int> none;
  none.allocate(0);
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(failure([&] { none[0]; }), kOutOfBounds);
  EXPECT_EQ(failure([&] { none[-1]; }), kOutOfBounds);

  Array<int> a;
  a.allocate(5);
  a.fill(7);
  a[4] = 9;
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a.raw()[4], 9);
  EXPECT_EQ(failure([&] { a[5]; }), kOutOfBounds);
  EXPECT_EQ(failure([&] { a[-1]; }), kOutOfBounds);
  EXPECT_EQ(failure([&] { a.allocate(3); }), "Memory::Array - array already initialized");
}

TEST(Array, AbsurdSizesFailAsAllocations) {
  Array<double> negative;
  EXPECT_EQ(failure([&] { negative.allocate(-1); }), kAllocFailed);
  Array2D<double> wide;
  // 2^20 * 2^20 is 2^40 elements, a product that would wrap to 0 in 32 bits.
  EXPECT_EQ(failure([&] { wide.allocate(1 << 20, 1 << 20); }), kAllocFailed);
  Array3D<char> deep;
  EXPECT_EQ(failure([&] { deep.allocate(4096, 4096, 4096); }), kAllocFailed);
}

TEST(Array, TwoAndThreeDimensionalLayoutAndChecks) {
  Array2D<int> a;
  a.allocate(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) a(x, y) = 10 * y + x;
  EXPECT_EQ(a.raw()[1 + 1 * 3], 11);
  // (3, 0) would land on raw index 3 and (-1, 1) on 2, both inside the 6 elements, so each
  // coordinate needs its own check.
  EXPECT_EQ(failure([&] { a(3, 0); }), kOutOfBounds);
  EXPECT_EQ(failure([&] { a(0, 2); }), kOutOfBounds);
  EXPECT_EQ(failure([&] { a(-1, 1); }), kOutOfBounds);

  Array3D<int> b;
  EXPECT_EQ(failure([&] { b(0, 0, 0); }), kViolation);
  b.allocate(4, 3, 2);
  b.fill(0);
  b(3, 2, 1) = 5;
  EXPECT_EQ(b.raw()[3 + (2 + 1 * 3) * 4], 5);
  EXPECT_EQ(b.xsize() * b.ysize() * b.zsize(), b.size());
  EXPECT_EQ(failure([&] { b(0, 3, 0); }), kOutOfBounds);
  EXPECT_EQ(failure([&] { b(0, 0, 2); }), kOutOfBounds);
}
