/*
 * Turns a size over a texture limit into one message, prints it and throws it. The public
 * functions differ only in the wording they format into a local buffer; each then hands the buffer
 * to a shared helper that does not return, so a caller needs no code after the call.
 */
#include "octree/LeafLimit.h"

#include <cstdio>

#include "vantor/Errors/Errors.h"

namespace {

// Prints `text` on its own line of standard error and throws it as Fatal.
[[noreturn]] void fail(const char* text) {
  // Both calls take the text through "%s", because a caller's words inside it may hold percent
  // signs that must not be read as conversions.
  std::fprintf(stderr, "\n%s\n", text);
  Vantor::Errors::fatal("%s", text);
}

}  // namespace

void failTooManyLeaves(const char* where, long long leaves, int limit) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s %lld leaves, more than the %d the uv map holds (%d x %d texels, the largest "
                "2D texture): lower --depth or --mincov",
                where, leaves, limit, kUvMapWidth, kMaxTexture2D);
  fail(text);
}

void failTooManyNodes(const char* where, long long nodes, long long limit) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s %lld octree nodes, more than the %lld the octree texture's pool holds (64 x 64 "
                "x 64 boxes): lower --depth or --mincov",
                where, nodes, limit);
  fail(text);
}

void failTextureTooLarge(const char* where, const char* what, int64_t w, int64_t h, int64_t d,
                         const char* advice) {
  char size[96], text[512];
  // A depth above 0 selects the 3D wording: 4096, 64, 64 reads "4096 x 64 x 64", while 20000, 300,
  // 0 reads "20000 x 300".
  if (d > 0) {
    std::snprintf(size, sizeof size, "%lld x %lld x %lld", static_cast<long long>(w),
                  static_cast<long long>(h), static_cast<long long>(d));
    std::snprintf(text, sizeof text,
                  "%s %s needs %s texels, more than the largest 3D texture (%d texels a side): %s",
                  where, what, size, kMaxTexture3D, advice);
  } else {
    std::snprintf(size, sizeof size, "%lld x %lld", static_cast<long long>(w),
                  static_cast<long long>(h));
    std::snprintf(text, sizeof text,
                  "%s %s needs %s texels, more than the largest 2D texture (%d texels a side, 2 "
                  "GiB): %s",
                  where, what, size, kMaxTexture2D, advice);
  }
  fail(text);
}
