/*
 * Creates the window and its context inside a static initialiser that runs once per process;
 * zephInit comes last, when glutCreateWindow has made the context current.
 */
#include "tests/support/GlContext.h"

#include <GL/freeglut.h>

#include "zeph/Zeph.h"

namespace testsupport {

void ensureGlContext(int width, int height, const char* title) {
  static const bool s_Ready = [&] {
    int argc = 1;
    char empty[] = "";
    char* argv[] = {empty, nullptr};
    glutInit(&argc, argv);
    glutInitWindowSize(width, height);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(title);
    zephInit();
    return true;
  }();
  (void)s_Ready;
}

}  // namespace testsupport
