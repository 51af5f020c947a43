#pragma once
// Work shared out over threads: the items of a range go out in increasing order to
// whichever thread asks next, so that the results of items that depend only on their
// own index do not depend on the thread count.

#include <cstdint>
#include <functional>

namespace Vantor {
namespace System {

// The thread count for a request: `requested`, or one per core for 0 (at least 1).
unsigned threadCount(unsigned requested);

// Calls f(item, worker) for every item of [0, count) on threadCount(threads) threads
// (never more than count); worker is the calling thread's number, 0 for the calling
// thread itself and 1 up for the helpers. After each of its items the calling thread
// calls progress(done) (when given) with the number of items finished by all threads.
// When f (or progress, counted as the item just done) throws, items not yet handed out are skipped,
// and once every thread has stopped the exception of the lowest item that threw is thrown here: the
// one a single thread would have thrown first.
void parallelFor(int64_t count, unsigned threads, const std::function<void(int64_t, unsigned)>& f,
                 const std::function<void(int64_t)>& progress = {});

}  // namespace System
}  // namespace Vantor
