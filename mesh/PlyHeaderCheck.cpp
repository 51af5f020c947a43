/*
 * Tests whether the element counts in a PLY header can be true for a file of the given size,
 * before a reader acts on them. It finds the end of the header, sums the fewest bytes one element
 * of each kind can take, and compares count times bytes with what follows the header. Nothing is
 * returned: a header that passes simply comes back, and a refused one ends in
 * Vantor::Errors::fatal.
 */
#include "mesh/PlyHeaderCheck.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "vantor/Errors/Errors.h"

namespace {

// Bytes of one value of a PLY scalar type; 0 for a name that is none.
int typeSize(const std::string& type) {
  if (type == "char" || type == "uchar" || type == "int8" || type == "uint8") return 1;
  if (type == "short" || type == "ushort" || type == "int16" || type == "uint16") return 2;
  if (type == "int" || type == "uint" || type == "float" || type == "int32" || type == "uint32" ||
      type == "float32") {
    return 4;
  }
  if (type == "double" || type == "float64") return 8;
  return 0;
}

struct Element {
  std::string name;
  uint64_t count;
  // Grows with each property line that follows the element line.
  uint64_t leastBytes = 0;  // of one element
};

}  // namespace

void PlyHeaderCheck::check(const unsigned char* bytes, size_t size, uint64_t fileSize,
                           const char* path) {
  // The header: text lines up to "end_header".
  const std::string head(reinterpret_cast<const char*>(bytes),
                         size < kLargestHeader ? size : kLargestHeader);
  size_t end = std::string::npos;
  // The words count only as a whole line, so "comment end_header" is passed over and the search
  // resumes 10 characters on, the length of the match. A line ending must follow within the bytes
  // given.
  for (size_t at = 0; (at = head.find("end_header", at)) != std::string::npos; at += 10) {
    const bool lineStart = at == 0 || head[at - 1] == '\n' || head[at - 1] == '\r';
    const size_t after = at + 10;
    if (lineStart && after < head.size() && (head[after] == '\n' || head[after] == '\r')) {
      end = after + 1;
      // A CR LF pair is one line ending; otherwise the LF would be counted as body.
      if (head[after] == '\r' && after + 1 < head.size() && head[after + 1] == '\n') ++end;
      break;
    }
  }
  if (end == std::string::npos) {
    Vantor::Errors::fatal("[Mesh::loadAssimp] %s: the PLY header has no end_header line", path);
  }

  // Format and elements.
  std::istringstream lines(head.substr(0, end));
  std::string line, format;
  std::vector<Element> elements;
  while (std::getline(lines, line)) {
    // Extraction with >> stops at white space, so the CR of a CR LF line does not end up in a
    // word.
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      words >> format;
    } else if (word == "element") {
      Element e;
      std::string count;
      words >> e.name >> count;
      // Digits only, and at most 19 of them: the largest such number is below 2^64, so stoull
      // cannot throw.
      if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
          count.size() > 19) {
        Vantor::Errors::fatal("[Mesh::loadAssimp] %s: the PLY element '%s' has no count", path,
                              e.name.c_str());
      }
      e.count = std::stoull(count);
      elements.push_back(e);
    } else if (word == "property" && !elements.empty()) {
      std::string type;
      words >> type;
      // A list's elements hold at least its count.
      if (type == "list") words >> type;
      // An ascii value is counted as one character and a separator. Three float properties make 12
      // bytes in binary and 6 in ascii, which relies on the format line coming before the
      // properties.
      elements.back().leastBytes += format == "ascii" ? 2 : uint64_t(typeSize(type));
    }
  }
  if (format != "ascii" && format != "binary_little_endian" && format != "binary_big_endian") {
    Vantor::Errors::fatal(
        "[Mesh::loadAssimp] %s: the PLY format '%s' is none of ascii, "
        "binary_little_endian, binary_big_endian",
        path, format.c_str());
  }

  // What the bytes after the header can hold.
  const uint64_t body = fileSize - end;
  uint64_t needed = 0;
  for (const Element& e : elements) {
    // Despite its name, this is the largest count that fits: a body of 100 bytes holds 8 elements
    // of 12 bytes, so a count of 9 is refused.
    const uint64_t least = e.leastBytes == 0 ? 0 : body / e.leastBytes;
    if (e.count > least && e.leastBytes > 0) {
      Vantor::Errors::fatal(
          "[Mesh::loadAssimp] %s: the PLY header declares %llu %s elements, more than the "
          "%llu bytes after it can hold",
          path, static_cast<unsigned long long>(e.count), e.name.c_str(),
          static_cast<unsigned long long>(body));
    }
    // The test above keeps this product within body, so the sum cannot wrap. The running total
    // catches elements that fit one by one but not together.
    needed += e.count * e.leastBytes;
    if (needed > body) {
      Vantor::Errors::fatal(
          "[Mesh::loadAssimp] %s: the PLY elements declared need more than the %llu bytes "
          "after the header",
          path, static_cast<unsigned long long>(body));
    }
  }
}
