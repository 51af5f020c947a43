#include "mesh/GltfCheck.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vantor/Errors/Errors.h"

namespace {

uint32_t u32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// What the scan keeps of the JSON: each node's children and the scenes' roots.
struct NodeLists {
  std::vector<std::vector<uint64_t>> children;  // per node
  std::vector<uint64_t> roots;
  bool hasScenes = false;
};

// One open container of the scan: an object with its current key, or an array with
// the index of its current element.
struct Frame {
  bool object;
  std::string key;
  uint64_t index = 0;
};

[[noreturn]] void refuse(const char* path, const std::string& why) {
  Vantor::Errors::fatal("[Mesh::loadAssimp] %s: %s", path, why.c_str());
}

// A number value at the scan's place: a child of a node (nodes[i].children[k]) or a
// root of a scene (scenes[s].nodes[k]); anything else is not needed.
void takeNumber(const std::vector<Frame>& stack, double value, NodeLists& lists) {
  if (stack.size() != 4 || stack[1].object || stack[3].object || !stack[2].object) return;
  const std::string& list = stack[0].key;
  const uint64_t index = value >= 0 && value < 1e18 ? uint64_t(value) : UINT64_MAX;
  if (list == "nodes" && stack[2].key == "children") {
    lists.children[stack[1].index].push_back(index);
  } else if (list == "scenes" && stack[2].key == "nodes") {
    lists.roots.push_back(index);
  }
}

// Scans the JSON text without recursion, keeping the node lists.
NodeLists scanJson(const char* text, size_t size, const char* path) {
  NodeLists lists;
  std::vector<Frame> stack;
  bool expectKey = false;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':') continue;
    if (c == '{' || c == '[') {
      if (int(stack.size()) >= GltfCheck::kDeepestJson) {
        refuse(path, "its JSON is nested deeper than " + std::to_string(GltfCheck::kDeepestJson));
      }
      // A new node object in the top-level node list.
      if (stack.size() == 2 && stack[0].key == "nodes" && !stack[1].object && c == '{') {
        lists.children.resize(stack[1].index + 1);
      }
      if (stack.size() == 1 && stack[0].key == "scenes") lists.hasScenes = true;
      stack.push_back(Frame{c == '{', {}, 0});
      expectKey = c == '{';
    } else if (c == '}' || c == ']') {
      if (stack.empty()) refuse(path, "its JSON closes more than it opens");
      stack.pop_back();
      expectKey = false;
    } else if (c == ',') {
      if (stack.empty()) refuse(path, "its JSON has a ',' outside any container");
      if (stack.back().object) {
        expectKey = true;
      } else {
        ++stack.back().index;
      }
    } else if (c == '"') {
      std::string s;
      for (++i; i < size && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
        if (i < size && s.size() < 64) s += text[i];
      }
      if (i >= size) refuse(path, "its JSON ends inside a string");
      if (!stack.empty() && stack.back().object && expectKey) {
        stack.back().key = s;
        expectKey = false;
      }
    } else {
      // A number or a literal: up to the next delimiter.
      const size_t start = i;
      while (i < size && std::strchr(",]} \t\r\n", text[i]) == nullptr) ++i;
      const std::string token(text + start, i - start);
      --i;
      char* end = nullptr;
      const double value = std::strtod(token.c_str(), &end);
      if (end != token.c_str()) takeNumber(stack, value, lists);
    }
  }
  if (!stack.empty()) refuse(path, "its JSON ends inside a container");
  return lists;
}

// The node copies the library makes: each node once per path from a root to it.
void checkNodeTree(const NodeLists& lists, const char* path) {
  const uint64_t count = lists.children.size();
  for (uint64_t n = 0; n < count; ++n) {
    for (uint64_t c : lists.children[n]) {
      if (c >= count) {
        refuse(path, "its node " + std::to_string(n) + " lists child " + std::to_string(c) +
                         " of " + std::to_string(count) + " nodes");
      }
    }
  }
  // Copies per node (itself and everything below it), depth first without recursion;
  // a node met again while it is open is its own ancestor.
  enum State : uint8_t { kNew, kOpen, kDone };
  std::vector<State> state(count, kNew);
  std::vector<uint64_t> copies(count, 0), height(count, 0);
  for (uint64_t start = 0; start < count; ++start) {
    if (state[start] != kNew) continue;
    std::vector<std::pair<uint64_t, size_t>> walk{{start, 0}};
    state[start] = kOpen;
    while (!walk.empty()) {
      auto& [n, next] = walk.back();
      if (next < lists.children[n].size()) {
        const uint64_t c = lists.children[n][next++];
        if (state[c] == kOpen)
          refuse(path, "its node " + std::to_string(c) + " is its own ancestor");
        if (state[c] == kNew) {
          state[c] = kOpen;
          walk.emplace_back(c, 0);
        }
        continue;
      }
      uint64_t total = 1, deepest = 0;
      for (uint64_t c : lists.children[n]) {
        total += copies[c];
        if (total > GltfCheck::kMostNodeCopies) total = GltfCheck::kMostNodeCopies + 1;
        if (height[c] + 1 > deepest) deepest = height[c] + 1;
      }
      copies[n] = total;
      height[n] = deepest;
      state[n] = kDone;
      if (deepest >= uint64_t(GltfCheck::kDeepestNodes)) {
        refuse(path, "its nodes are nested more than " + std::to_string(GltfCheck::kDeepestNodes) +
                         " deep");
      }
      walk.pop_back();
    }
  }
  // Under the scenes' roots, or under every node when there is no scene.
  uint64_t total = 0;
  if (lists.hasScenes) {
    for (uint64_t r : lists.roots) {
      if (r >= count) {
        refuse(path, "a scene lists node " + std::to_string(r) + " of " + std::to_string(count));
      }
      total += copies[r];
      if (total > GltfCheck::kMostNodeCopies) break;
    }
  } else {
    for (uint64_t n = 0; n < count && total <= GltfCheck::kMostNodeCopies; ++n) total += copies[n];
  }
  if (total > GltfCheck::kMostNodeCopies) {
    refuse(path, "its nodes expand to more than " + std::to_string(GltfCheck::kMostNodeCopies) +
                     " node copies (a node is copied for every parent that lists it)");
  }
}

}  // namespace

uint64_t GltfCheck::glbCheckedBytes(const unsigned char header[20], uint64_t fileSize) {
  const uint64_t wanted = 20 + uint64_t(u32(header + 12));
  return wanted < fileSize ? wanted : fileSize;
}

void GltfCheck::check(const unsigned char* bytes, size_t size, uint64_t fileSize,
                      const char* path) {
  const char* json = reinterpret_cast<const char*>(bytes);
  size_t jsonSize = size;
  // The glb container: header, then the JSON chunk, both inside the file.
  if (size >= 4 && std::memcmp(bytes, "glTF", 4) == 0) {
    if (size < 20) refuse(path, "its glb header is cut");
    const uint32_t length = u32(bytes + 8), chunk = u32(bytes + 12), type = u32(bytes + 16);
    if (length > fileSize) {
      refuse(path, "its glb header claims " + std::to_string(length) + " bytes of the file's " +
                       std::to_string(fileSize));
    }
    if (type != 0x4E4F534A) refuse(path, "its first glb chunk is not JSON");
    if (chunk > fileSize - 20 || chunk > size - 20) {
      refuse(path, "its JSON chunk claims " + std::to_string(chunk) + " bytes of the " +
                       std::to_string(fileSize - 20) + " after the glb header");
    }
    json += 20;
    jsonSize = chunk;
  }
  checkNodeTree(scanJson(json, jsonSize, path), path);
}
