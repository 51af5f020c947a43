#pragma once
// Owning pointer shared by reference count. The object is destroyed with its type's
// own destructor when the last pointer lets go (GPU textures delete their GL name).

#include <cstdint>
#include <utility>

#include "vantor/Errors/Errors.h"

namespace Vantor {
namespace Memory {

template <class T>
class Pointer {
 public:
  // The largest count a share may reach: a copy is refused at this value.
  static constexpr uint32_t kMaxCount = 0x80000000u;

  Pointer() = default;

  // Takes ownership of `raw` (may be null: an empty pointer). Allocation failure of
  // the counter is std::bad_alloc.
  explicit Pointer(T* raw) {
    if (raw != nullptr) {
      m_Counter = new uint32_t(1);
      m_Raw = raw;
    }
  }

  // Shares the source's object. Throws "TransferRefCount - instance counter reached
  // its maximum value!" when the counter already holds kMaxCount.
  Pointer(const Pointer& src) { transferRefCount(src); }

  Pointer& operator=(const Pointer& src) {
    Pointer copy(src);
    std::swap(m_Counter, copy.m_Counter);
    std::swap(m_Raw, copy.m_Raw);
    return *this;
  }

  ~Pointer() { release(); }

  // Lets go of the object; destroys it when this was the last share.
  void reset() { release(); }

  bool isNull() const { return m_Raw == nullptr; }

  // Throws "Invalid pointer !" on an empty pointer.
  T* raw() const {
    if (m_Raw == nullptr) VANTOR_FATAL_AT("Invalid pointer !");
    return m_Raw;
  }
  T* operator->() const { return raw(); }
  T& operator*() const { return *raw(); }

  // Number of shares; 0 for an empty pointer.
  uint32_t shareCount() const { return m_Counter == nullptr ? 0 : *m_Counter; }

 private:
  friend struct PointerTestAccess;

  void transferRefCount(const Pointer& src) {
    VANTOR_ASSERT_TEXT(src.m_Counter != nullptr || src.m_Raw == nullptr, "src == NULL");
    if (src.m_Counter == nullptr) return;
    if (*src.m_Counter >= kMaxCount) {
      ::Vantor::Errors::fatal("TransferRefCount - instance counter reached its maximum value!");
    }
    ++*src.m_Counter;
    m_Counter = src.m_Counter;
    m_Raw = src.m_Raw;
  }

  void release() {
    if (m_Counter == nullptr) {
      VANTOR_ASSERT_TEXT(m_Raw == nullptr, "*ptr == NULL");
      return;
    }
    if (--*m_Counter == 0) {
      VANTOR_ASSERT_TEXT(m_Raw != nullptr, "*ptr != NULL");
      delete m_Counter;
      delete m_Raw;
    }
    m_Counter = nullptr;
    m_Raw = nullptr;
  }

  uint32_t* m_Counter = nullptr;
  T* m_Raw = nullptr;
};

}  // namespace Memory
}  // namespace Vantor
