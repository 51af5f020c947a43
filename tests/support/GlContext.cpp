#include "tests/support/GlContext.h"

#include <GL/freeglut.h>

#include "zeph/Zeph.h"

namespace testsupport {

void ensureGlContext() {
  static const bool s_Ready = [] {
    int argc = 1;
    char empty[] = "";
    char* argv[] = {empty, nullptr};
    glutInit(&argc, argv);
    glutInitWindowSize(64, 64);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("quiltmap-test");
    zephInit();
    return true;
  }();
  (void)s_Ready;
}

}  // namespace testsupport
