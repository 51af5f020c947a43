/*
 * Shares items out through one atomic counter, so a thread that finishes early simply takes the
 * next item. The calling thread works as worker 0 beside the helpers. Failures are recorded under
 * a mutex and rethrown after the helpers are joined.
 */
#include "vantor/System/Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace Vantor {
namespace System {

unsigned threadCount(unsigned requested) {
  return requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
}

void parallelFor(int64_t count, unsigned threads, const std::function<void(int64_t, unsigned)>& f,
                 const std::function<void(int64_t)>& progress) {
  if (count <= 0) return;
  const unsigned n = static_cast<unsigned>(std::min<int64_t>(threadCount(threads), count));
  std::atomic<int64_t> next{0}, done{0};
  std::mutex failureMutex;
  // Starts at count, above every valid item, so the first failure always replaces it.
  int64_t failedItem = count;
  std::exception_ptr failure;
  auto work = [&](unsigned worker) {
    for (;;) {
      const int64_t item = next.fetch_add(1);
      if (item >= count) return;
      {
        std::lock_guard<std::mutex> lock(failureMutex);
        // Only items above the failed one are dropped. If item 7 throws while 5 is already handed
        // out, 5 still runs, and its own exception would replace that of 7.
        if (item > failedItem) return;
      }
      try {
        f(item, worker);
        const int64_t finished = done.fetch_add(1) + 1;
        if (worker == 0 && progress) progress(finished);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (item < failedItem) {
          failedItem = item;
          failure = std::current_exception();
        }
        return;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned w = 1; w < n; ++w) helpers.emplace_back(work, w);
  work(0);
  // The helpers use this function's locals by reference, so they must have ended before it returns
  // or throws.
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace System
}  // namespace Vantor
