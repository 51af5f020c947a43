#pragma once
// A GL context for tests: a small freeglut window on the display, with the extension
// loader initialised. Tests that use it carry the GL flag of quiltmap_test.

namespace testsupport {

// Opens the window and runs zephInit on the first call; later calls do nothing.
// The context stays current until the process ends.
void ensureGlContext();

}  // namespace testsupport
