/*
 * Writes a view's look into the parameters of the tree's main program, with each switch as 1 or 0,
 * the form in which LookVariants reads them back.
 */
#include "gputree/SurfaceLook.h"

#include "platform/cg/CgGL.h"

void applySurfaceLook(const CHrdwTree& tree, const SurfaceLook& look) {
  const CGprogram program = tree.mainProgram();
  cgGLSetParameter1f(cgGetNamedParameter(program, "FilterMinified"),
                     look.filterMinified ? 1.0f : 0.0f);
  cgGLSetParameter1f(cgGetNamedParameter(program, "BlendFaces"), look.blendFaces ? 1.0f : 0.0f);
  cgGLSetParameter4f(cgGetNamedParameter(program, "CursorCentre"), float(look.centre[0]),
                     float(look.centre[1]), float(look.centre[2]), look.cursor ? 1.0f : 0.0f);
  // The second value is the inner radius: radius 0.2 with hardness 0.5 gives 0.1.
  cgGLSetParameter2f(cgGetNamedParameter(program, "CursorRadii"), float(look.radius),
                     float(look.hardness * look.radius));
  cgGLSetParameter1f(cgGetNamedParameter(program, "Wireframe"), look.wireframe ? 1.0f : 0.0f);
}
