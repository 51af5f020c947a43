/*
 * Prepares the Cg programs inside a static initialiser that runs once per process, after
 * ensureGlContext has opened the window with its context.
 */
#include "tests/support/CgPrograms.h"

#include <gtest/gtest.h>

#include "gputree/CgPrograms.h"
#include "tests/support/GlContext.h"

namespace testsupport {

void ensureCgPrograms() {
  ensureGlContext();
  static const bool s_Programs = [] {
    testing::internal::CaptureStderr();
    initCgPrograms();
    setCgPath(QUILTMAP_SOURCE_DIR "/cg");
    testing::internal::GetCapturedStderr();
    return true;
  }();
  (void)s_Programs;
}

}  // namespace testsupport
