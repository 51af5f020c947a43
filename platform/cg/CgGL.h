#pragma once
// The OpenGL half of the shading-language runtime. Every call that touches GL needs
// a current GL context (OpenGL 2.0 shader objects). Failures as in Cg.h.
#include "platform/cg/Cg.h"

extern "C" {

typedef enum { CG_GL_VERTEX = 8, CG_GL_FRAGMENT = 9 } CGGLenum;

typedef enum {
  CG_GL_MODELVIEW_MATRIX = 4,
  CG_GL_PROJECTION_MATRIX = 5,
  CG_GL_TEXTURE_MATRIX = 6,
  CG_GL_MODELVIEW_PROJECTION_MATRIX = 7
} CGGLmatrix;

typedef enum {
  CG_GL_MATRIX_IDENTITY = 0,
  CG_GL_MATRIX_TRANSPOSE = 1,
  CG_GL_MATRIX_INVERSE = 2,
  CG_GL_MATRIX_INVERSE_TRANSPOSE = 3
} CGGLmatrixTransform;

// CG_PROFILE_GLSLV for CG_GL_VERTEX, CG_PROFILE_GLSLF for CG_GL_FRAGMENT.
CGprofile cgGLGetLatestProfile(CGGLenum kind);
// Accepted; the translator has no profile-specific options.
void cgGLSetOptimalOptions(CGprofile profile);
CGbool cgGLIsProfileSupported(CGprofile profile);
// Makes render states known to effects of the context (they are always known).
void cgGLRegisterStates(CGcontext context);

// Enables or disables a stage: a disabled stage runs fixed-function.
void cgGLEnableProfile(CGprofile profile);
void cgGLDisableProfile(CGprofile profile);

// Compiles the program's GLSL as a GL shader object (CG_COMPILER_ERROR + listing
// with the Cg line of the failing generated line on a driver error).
void cgGLLoadProgram(CGprogram program);
CGbool cgGLIsProgramLoaded(CGprogram program);
// Selects the program for its stage. With the stage's profile enabled, the linked
// GL program of the bound vertex/fragment pair is made current (linked once, cached).
void cgGLBindProgram(CGprogram program);
void cgGLUnbindProgram(CGprofile profile);

void cgGLSetParameter1f(CGparameter parameter, float x);
void cgGLSetParameter2f(CGparameter parameter, float x, float y);
void cgGLSetParameter3f(CGparameter parameter, float x, float y, float z);
void cgGLSetParameter4f(CGparameter parameter, float x, float y, float z, float w);
// `v` holds as many floats as the call's digit says; not null.
void cgGLSetParameter1fv(CGparameter parameter, const float* v);
void cgGLSetParameter2fv(CGparameter parameter, const float* v);
void cgGLSetParameter3fv(CGparameter parameter, const float* v);
void cgGLSetParameter4fv(CGparameter parameter, const float* v);
void cgGLSetMatrixParameterfr(CGparameter parameter, const float* values);
void cgGLSetMatrixParameterfc(CGparameter parameter, const float* values);
// Elements [offset, offset + count) of an array parameter, `n` floats each.
void cgGLSetParameterArray1f(CGparameter parameter, long offset, long count, const float* v);
void cgGLSetParameterArray4f(CGparameter parameter, long offset, long count, const float* v);
// Reads the current GL matrix and sets the 4x4 parameter to it or its transpose,
// inverse or inverse transpose (Cg meaning: mul(M, v) equals the GL product M v).
void cgGLSetStateMatrixParameter(CGparameter parameter, CGGLmatrix matrix,
                                 CGGLmatrixTransform transform);

// Records the GL texture name of a sampler parameter; bound to the parameter's unit
// when a program or pass using it is bound (managed) or on cgGLEnableTextureParameter.
void cgGLSetTextureParameter(CGparameter parameter, unsigned int texture);
unsigned int cgGLGetTextureParameter(CGparameter parameter);
void cgGLEnableTextureParameter(CGparameter parameter);
void cgGLDisableTextureParameter(CGparameter parameter);
// GL_TEXTURE0 + the unit of the sampler parameter.
unsigned int cgGLGetTextureEnum(CGparameter parameter);
void cgGLSetManageTextureParameters(CGcontext context, CGbool flag);
CGbool cgGLGetManageTextureParameters(CGcontext context);

}  // extern "C"
