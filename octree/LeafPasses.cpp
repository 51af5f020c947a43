/*
 * Reworks the leaves of a subdivided octree in stages that build on each other: poorly covered
 * boundary leaves are split until a round splits none, leaves in front of each other are split to
 * equal depth, and a leaf is then linked to the single one in front of it. The tree carries the
 * results from stage to stage. A split makes references to the old leaf stale, so the balancing
 * and merging loops test a reference before using it. Looks that only read run on threads; changes
 * are made in list order by the calling thread.
 */
#include "octree/LeafPasses.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "octree/CellAlignment.h"
#include "octree/FaceDirections.h"
#include "vantor/Errors/Errors.h"
#include "vantor/System/Parallel.h"
#include "vantor/System/Progress.h"

namespace {

int nodeDepth(const LeafRef& L) { return L.node->depth(); }
uint8_t fidOf(const LeafRef& L) { return L.node->leafFid(L.ijk[0], L.ijk[1], L.ijk[2]); }
// False once the slot has been split, even though the reference still names the same node and
// slot.
bool stillLeaf(const LeafRef& L) { return L.node->isLeaf(L.ijk[0], L.ijk[1], L.ijk[2]); }

// Dots of a pass over a vector of initial size `size`: one whenever the percentage
// reached moves more than 2 past that of the last dot.
class PassDots {
 public:
  explicit PassDots(size_t size) : m_Size(size) {}
  void at(size_t i) {
    // A window that follows the build hears of every 256 leaves.
    if (i % 256 == 0) Vantor::System::Progress::tick();
    // Whole percentages: with 1000 leaves the first dot comes at i = 30 (3 - 0 > 2) and the next
    // at 60. A list that grows during its pass can take the figure past 100, since the size is the
    // initial one.
    const long long percent = m_Size == 0 ? 0 : (long long)(100 * i / m_Size);
    if (percent - m_Last > 2) {
      std::fputc('.', stderr);
      m_Last = percent;
    }
  }

 private:
  size_t m_Size;
  long long m_Last = 0;
};

}  // namespace

LeafPasses::LeafPasses(CPaintNode* root, int maxDepth, float minCoverage, unsigned threads)
    : m_Root(root), m_MaxDepth(maxDepth), m_MinCoverage(minCoverage), m_Threads(threads) {}

template <class F>
std::vector<char> LeafPasses::forEachLeaf(const std::vector<LeafRef>& leaves, F&& f) const {
  constexpr size_t kBlock = 256;
  // One char per leaf, not vector<bool>, whose packed bits would make threads write to the same
  // byte.
  std::vector<char> result(leaves.size(), 0);
  // Rounds up to whole blocks: 600 leaves give (600 + 255) / 256 = 3, the last covering 512 to
  // 599.
  Vantor::System::parallelFor(static_cast<int64_t>((leaves.size() + kBlock - 1) / kBlock),
                              m_Threads, [&](int64_t b, unsigned) {
                                const size_t end =
                                    std::min(leaves.size(), static_cast<size_t>(b + 1) * kBlock);
                                for (size_t i = static_cast<size_t>(b) * kBlock; i < end; ++i)
                                  result[i] = f(leaves[i]);
                              });
  return result;
}

double LeafPasses::leafCoverage(const LeafRef& L) const {
  return L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]).coverage;
}

std::vector<LeafRef> LeafPasses::neighbours(const LeafRef& L) const {
  std::vector<LeafRef> found, result;
  const int32_t cell[3] = {L.cell(0), L.cell(1), L.cell(2)};
  // The node's depth + 1 is the depth of the leaf's own cell, the level at which cell() counts.
  m_Root->collectLeavesTouching(nodeDepth(L) + 1, cell, found);
  for (const LeafRef& N : found) {
    if (N.sameLeaf(L)) continue;
    VANTOR_ASSERT_TEXT(stillLeaf(N), "(*L1).node->isLeaf((*L1).ijk[0],(*L1).ijk[1],(*L1).ijk[2])");
    result.push_back(N);
  }
  return result;
}

void LeafPasses::split(const LeafRef& L, std::vector<LeafRef>& out) {
  CPaintNode* c = L.node->splitLeaf(L.ijk[0], L.ijk[1], L.ijk[2]);
  // New leaves in slot-index order, x fastest.
  for (int s = 0; s < 8; ++s) {
    // The bits of s are the slot: s = 5 gives i = 1, j = 0, k = 1. Slots that are not leaves in
    // the new node are left out.
    const int i = s & 1, j = (s >> 1) & 1, k = s >> 2;
    if (c->isLeaf(i, j, k)) out.push_back(c->leafRef(i, j, k));
  }
}

void LeafPasses::boundaryLeaves(std::vector<LeafRef>& out) {
  std::vector<LeafRef> leaves;
  m_Root->collectLeaves(leaves);
  // A leaf's look at its neighbours reads the tree alone: the leaves are looked at side
  // by side, then marked in order.
  const std::vector<char> boundary = forEachLeaf(leaves, [&](const LeafRef& L) {
    const uint8_t f = fidOf(L);
    if (numFaces(f) > 1 || leafCoverage(L) >= 0.9999999) return false;
    // A leaf of the same face set in line along the viewing axis hides the boundary.
    for (const LeafRef& N : neighbours(L))
      if (fidOf(N) == f && aligned(f, L, N)) return false;
    return true;
  });
  // The marks are written only after the threads have finished, so no look runs while leaf data
  // changes.
  for (size_t i = 0; i < leaves.size(); ++i) {
    if (!boundary[i]) continue;
    const LeafRef& L = leaves[i];
    L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]).boundary = true;
    out.push_back(L);
  }
}

std::vector<int> LeafPasses::splitBoundary() {
  std::fprintf(stderr, "spliting (boundary) ...\n");
  std::vector<int> rounds;
  // Splits change the neighbours that the boundary test sees, so the list is gathered afresh until
  // a round splits nothing. The depth limit makes that end.
  for (;;) {
    std::vector<LeafRef> B;
    boundaryLeaves(B);
    std::fprintf(stderr, "         [");
    int splits = 0;
    PassDots dots(B.size());
    // The list grows as leaves split, so new leaves are judged in the same round, by depth and
    // coverage alone.
    for (size_t i = 0; i < B.size(); ++i) {
      dots.at(i);
      // A copy, because split() appends to B and may move its elements.
      const LeafRef L = B[i];
      // With a maximum depth of 8, a leaf held by a node at depth 6 may still split; one held at
      // depth 7 may not.
      if (nodeDepth(L) < m_MaxDepth - 1 && leafCoverage(L) < double(m_MinCoverage)) {
        split(L, B);
        ++splits;
      }
    }
    std::fprintf(stderr, "] (%d splits)\n", splits);
    rounds.push_back(splits);
    if (splits == 0) break;
  }
  std::fprintf(stderr, "done.\n");
  return rounds;
}

bool LeafPasses::unbalanced(const LeafRef& L) const {
  const uint8_t f = fidOf(L);
  for (const LeafRef& N : neighbours(L))
    if (fidOf(N) == f && inFront(f, L, N) && nodeDepth(N) != nodeDepth(L)) return true;
  return false;
}

std::vector<int> LeafPasses::balance() {
  std::fprintf(stderr, "spliting ...\n");
  std::vector<int> rounds;
  for (;;) {
    std::vector<LeafRef> V;
    m_Root->collectLeaves(V);
    // Which leaves the round would act on in the tree as it stands, looked at side by
    // side. A split changes what its neighbours see and nothing else: a leaf that
    // would not act and has no split neighbour yet is passed over.
    const size_t looked = V.size();
    const std::vector<char> acts = forEachLeaf(V, [&](const LeafRef& L) { return unbalanced(L); });
    std::set<LeafRef> nearSplit;
    const auto splitAndMark = [&](const LeafRef& X) {
      // The neighbours are taken before the split, while X is still a leaf. Marking them voids
      // their earlier verdict, which was reached on the old tree.
      for (const LeafRef& N : neighbours(X)) nearSplit.insert(N);
      split(X, V);
    };
    std::fprintf(stderr, "          [");
    int splits = 0;
    PassDots dots(V.size());
    for (size_t i = 0; i < V.size(); ++i) {
      dots.at(i);
      // Copied because splits append to V and may move its elements.
      const LeafRef L = V[i];
      // An earlier turn may have split this leaf as the neighbour of another.
      if (!stillLeaf(L)) continue;
      if (i < looked && !acts[i] && nearSplit.count(L) == 0) continue;
      const uint8_t f = fidOf(L);
      bool requeue = false;
      for (const LeafRef& N : neighbours(L)) {
        if (!stillLeaf(N) || fidOf(N) != f || !inFront(f, L, N)) continue;
        // The shallower of the two is split. If that is L, its remaining neighbours no longer
        // matter, as the new leaves wait in V for their own turn.
        if (nodeDepth(L) < nodeDepth(N)) {
          splitAndMark(L);
          ++splits;
          break;
        }
        if (nodeDepth(N) < nodeDepth(L)) {
          splitAndMark(N);
          ++splits;
          // One split brings N down by one level. From 4 against 6 it reaches 5, so L must be
          // looked at again; from 5 against 6 the depths now agree.
          if (nodeDepth(N) + 1 < nodeDepth(L)) requeue = true;
        }
      }
      if (requeue) V.push_back(L);
    }
    std::fprintf(stderr, "] (%d splits)\n", splits);
    rounds.push_back(splits);
    if (splits == 0) break;
  }
  std::fprintf(stderr, "done.\n");
  return rounds;
}

// Relies on balance() having run: with equal depths, a leaf has at most one leaf of its face set
// in front, which the assertion below demands. Run it once per tree, since a second run would
// append the same back references again.
int LeafPasses::merge() {
  std::fprintf(stderr, "leaves ... ");
  std::vector<LeafRef> V;
  m_Root->collectLeaves(V);
  std::sort(V.begin(), V.end(),
            [](const LeafRef& a, const LeafRef& b) { return a.depth < b.depth; });
  std::fprintf(stderr, "done.\n");

  std::fprintf(stderr, "merging  [");
  int links = 0;
  PassDots dots(V.size());
  for (size_t i = 0; i < V.size(); ++i) {
    dots.at(i);
    const LeafRef& L = V[i];
    if (!stillLeaf(L)) continue;
    const uint8_t f = fidOf(L);
    std::vector<LeafRef> front;
    bool mayLink = true;
    for (const LeafRef& N : neighbours(L)) {
      if (!inFront(f, L, N)) continue;
      front.push_back(N);
      const uint8_t g = fidOf(N);
      if (g == f && nodeDepth(L) != nodeDepth(N)) {
        std::fprintf(stderr, "d0 = %d, d1 = %d\n", nodeDepth(L), nodeDepth(N));
      }
      // One leaf in front with another face set is enough to leave L unlinked, as a master.
      if (g != f) mayLink = false;
    }
    if (!mayLink || front.empty()) continue;
    const size_t nneigh = front.size();
    VANTOR_ASSERT_TEXT(nneigh == 1, "nneigh==1");
    const LeafRef& N = front.front();
    // The link is kept at both ends: L names N, and N lists the leaves that refer to it.
    L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]).linked = N;
    N.node->leafData(N.ijk[0], N.ijk[1], N.ijk[2]).referencedBy.push_back(L);
    ++links;
  }
  std::fprintf(stderr, "] done.\n");
  return links;
}

void LeafPasses::collectMasters(std::vector<LeafRef>& out) const {
  std::vector<LeafRef> leaves;
  m_Root->collectLeaves(leaves);
  for (const LeafRef& L : leaves)
    if (L.node->leafData(L.ijk[0], L.ijk[1], L.ijk[2]).linked.node == nullptr) out.push_back(L);
}
