#include "octree/LeafLimit.h"

#include <cstdio>

#include "vantor/Errors/Errors.h"

void failTooManyLeaves(const char* where, long long leaves, int limit) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s %lld leaves, more than the %d the uv map holds: lower --depth or --mincov",
                where, leaves, limit);
  std::fprintf(stderr, "\n%s\n", text);
  Vantor::Errors::fatal("%s", text);
}
