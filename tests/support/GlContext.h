#pragma once
// A GL context for tests and benchmarks: a freeglut window on the display, with the
// extension loader initialised. Tests that use it carry the GL flag of quiltmap_test.

namespace testsupport {

// Opens a width x height window titled `title` and runs zephInit on the first call;
// later calls do nothing (whatever their arguments). The context stays current until
// the process ends.
void ensureGlContext(int width = 64, int height = 64, const char* title = "quiltmap-test");

}  // namespace testsupport
