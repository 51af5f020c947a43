/*
 * Feeds glTF and glb texts built in memory to GltfCheck::check and compares the refusal, if there
 * is one, with a table. The helpers build node lists, wrap them in a scene and, for some cases,
 * pack that into a glb container.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mesh/GltfCheck.h"
#include "vantor/Errors/Errors.h"

namespace {

// Returns the message of the refusal, or an empty string if the file is accepted.
std::string refusal(const std::string& file) {
  try {
    GltfCheck::check(reinterpret_cast<const unsigned char*>(file.data()), file.size(), file.size(),
                     "f.glb");
  } catch (const Vantor::Errors::Fatal& e) {
    return e.message();
  }
  return "";
}

// Writes the low byte first, as glb requires: 258 becomes the bytes 2, 1, 0, 0.
std::string u32(uint32_t v) {
  return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}

// A glb of `json`, with the JSON chunk's length as given (its own by default).
std::string glb(const std::string& json, int64_t chunkLength = -1) {
  // The parameter is 64 bits wide so that -1 can mean "use the real length" while 0xFFFFFFFE still
  // passes as a length.
  const uint32_t length = chunkLength < 0 ? uint32_t(json.size()) : uint32_t(chunkLength);
  // The 20 bytes are the 12-byte file header and the 8-byte chunk header. The total stays true
  // even when the chunk length is false.
  return "glTF" + u32(2) + u32(uint32_t(20 + json.size())) + u32(length) + "JSON" + json;
}

// A scene with node 0 as its root over `nodes`.
std::string scene(const std::string& nodes) {
  return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[)" + nodes + "]}";
}

TEST(GltfCheck, NodeTreesAndContainersTheLibraryCannotTakeAreRefused) {
  // n nodes, each listing the next one `times` times, the last with a mesh.
  const auto chain = [](int n, int times) {
    // Each level multiplies the copies by `times`: chain(10, 2) expands to 2^10 - 1 = 1023 nodes,
    // chain(23, 2) to 8388607, which is over the limit of 1000000.
    std::string nodes;
    for (int i = 0; i + 1 < n; ++i) {
      nodes += "{\"children\":[";
      for (int t = 0; t < times; ++t) nodes += (t ? "," : "") + std::to_string(i + 1);
      nodes += "]},";
    }
    // Escaped quotes must not end the name, and brackets inside it must not count as containers.
    return nodes + R"({"mesh":0,"name":"a \"quoted\" [name]"})";
  };
  const std::string p = "[Mesh::loadAssimp] f.glb: ";
  struct Case {
    const char* name;
    std::string file, error;
  };
  // An empty error means the file must be accepted. The refused cases lie clearly past their
  // limits, such as 1200 levels against 1000 and 600 brackets against 512.
  const Case cases[] = {
      {"a tree", scene(chain(5, 1)), ""},
      {"a shared node, few copies", scene(chain(10, 2)), ""},
      {"no nodes", R"({"asset":{"version":"2.0"}})", ""},
      {"as glb", glb(scene(chain(3, 1))), ""},
      {"copies", scene(chain(23, 2)),
       p + "its nodes expand to more than 1000000 node copies (a node is copied for every "
           "parent that lists it)"},
      {"deep", scene(chain(1200, 1)), p + "its nodes are nested more than 1000 deep"},
      {"a cycle", scene(R"({"children":[1]},{"children":[0]})"),
       p + "its node 0 is its own ancestor"},
      {"a child outside", scene(R"({"children":[7]})"), p + "its node 0 lists child 7 of 1 nodes"},
      {"a root outside", R"({"scenes":[{"nodes":[3]}],"nodes":[{}]})",
       p + "a scene lists node 3 of 1"},
      {"deep JSON", std::string(600, '[') + std::string(600, ']'),
       p + "its JSON is nested deeper than 512"},
      {"cut JSON", R"({"nodes":[{"children":[1)", p + "its JSON ends inside a container"},
      {"cut string", R"({"nodes":[{"na)", p + "its JSON ends inside a string"},
      {"JSON chunk past the file", glb(scene(chain(3, 1)), 0xFFFFFFFE),
       p + "its JSON chunk claims 4294967294 bytes of the "},
      {"glb cut", "glTF" + u32(2) + u32(100), p + "its glb header is cut"},
  };
  for (const Case& c : cases) {
    const std::string m = refusal(c.file);
    if (c.error.empty()) {
      EXPECT_EQ(m, "") << c.name;
    } else {
      // Only the start is compared, as some expected texts stop before the message does.
      EXPECT_EQ(m.rfind(c.error, 0), 0u) << c.name << ": " << m;
    }
  }
}

}  // namespace
