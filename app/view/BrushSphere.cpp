/*
 * Draws the wire sphere of the brush's hardness on top of the scene.
 */
#include "app/view/BrushSphere.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include "app/Globals.h"

void drawHardnessSphere(double hardness) {
  // A hardness of 1 would only repeat the full radius; the negated test also turns away NaN.
  if (!(hardness < 1.0)) return;
  glDisable(GL_DEPTH_TEST);
  glPushMatrix();
  glTranslated(g_BrushCenter[0], g_BrushCenter[1], g_BrushCenter[2]);
  glColor3d(1.0 - g_BrushColor.r / 255.0, 1.0 - g_BrushColor.g / 255.0,
            1.0 - g_BrushColor.b / 255.0);
  glutWireSphere(hardness * g_BrushRadius, 10, 10);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
}
