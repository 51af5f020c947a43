/*
 * Checks shared ownership by reference count: the count follows copies, assignment and scope, the
 * object dies with its last share, and a copy beyond the limit is refused. Tracked reports its
 * destruction through an int owned by the test, and PointerTestAccess overwrites the counter
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "vantor/Memory/Pointer.h"

namespace Vantor {
namespace Memory {

// Reaches the counter, to put it at its limit without 2^31 copies.
struct PointerTestAccess {
  template <class T>
  static void setCount(Pointer<T>& p, uint32_t n) {
    *p.m_Counter = n;
  }
};

}  // namespace Memory
}  // namespace Vantor

using Vantor::Memory::Pointer;
using Vantor::Memory::PointerTestAccess;

namespace {

struct Tracked {
  explicit Tracked(int* destroyed) : m_Destroyed(destroyed) {}
  ~Tracked() { ++*m_Destroyed; }
  int* m_Destroyed;
};

}  // namespace

TEST(Pointer, ObjectDiesWithTheLastShare) {
  int destroyed = 0;
  {
    Pointer<Tracked> a(new Tracked(&destroyed));
    {
      Pointer<Tracked> b(a);
      Pointer<Tracked> c;
      c = b;
      EXPECT_EQ(a.shareCount(), 3u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(a.shareCount(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(Pointer, EmptyPointers) {
  Pointer<int> empty(nullptr);
  Pointer<int> copy(empty);
  EXPECT_TRUE(copy.isNull());
  EXPECT_EQ(copy.shareCount(), 0u);
  try {
    *empty;
    FAIL();
  } catch (const Vantor::Errors::Fatal& e) {
    EXPECT_EQ(std::string(e.message()).rfind("Invalid pointer !, file ", 0), 0u);
  }
}

TEST(Pointer, CounterLimitIsTwoToThe31) {
  Pointer<int> p(new int(4));
  // One below the limit: q takes the last share, and r must fail without changing the count.
  PointerTestAccess::setCount(p, 0x7fffffffu);
  {
    Pointer<int> q(p);
    EXPECT_EQ(p.shareCount(), 0x80000000u);
    try {
      Pointer<int> r(q);
      FAIL();
    } catch (const Vantor::Errors::Fatal& e) {
      EXPECT_STREQ(e.message(), "TransferRefCount - instance counter reached its maximum value!");
    }
    EXPECT_EQ(p.shareCount(), 0x80000000u);
  }
  // Only p is left, so the true count is restored; otherwise its destructor would not see the last
  // share and the int would leak.
  PointerTestAccess::setCount(p, 1u);
}
