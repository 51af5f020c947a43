#pragma once
// Base class of the many small, short-lived objects of the octree code (octree nodes,
// leaf records, GPU octree nodes): they come from a pooled single-threaded allocator
// in 4096-byte chunks, for objects of up to 256 bytes. Objects are aligned to 8
// bytes, since they hold pointers and doubles.

#include <loki/SmallObj.h>

namespace Vantor {
namespace Memory {

using SmallObject = Loki::SmallObject<Loki::SingleThreaded, 4096, 256, 8>;

}  // namespace Memory
}  // namespace Vantor
