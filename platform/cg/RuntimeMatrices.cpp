// Matrix tracking: a 4x4 parameter set from the current GL matrices.
#include <GL/gl.h>

#include <cmath>
#include <utility>

#include "platform/cg/RuntimeState.h"

using namespace CgRuntime;

namespace {

using Matrix = float[4][4];  // [row][column]

// GL stores matrices column after column, so the x translation in gl[12] lands in m[0][3].
void fromGL(GLenum which, Matrix m) {
  GLfloat gl[16];
  glGetFloatv(which, gl);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = gl[c * 4 + r];
}

// `out` must not be the same matrix as `a` or `b`, since it is written while they are still being
// read.
void multiply(const Matrix a, const Matrix b, Matrix out) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[r][k] * b[k][c];
      out[r][c] = s;
    }
}

void transpose(Matrix m) {
  // Starts right of the diagonal; visiting every cell would swap each pair twice and change
  // nothing.
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(m[r][c], m[c][r]);
}

// Gauss-Jordan elimination with partial pivoting; a singular matrix gives zeros.
void invert(Matrix m) {
  double a[4][8];
  // The left half holds the matrix and the right half the identity. Row steps that turn the left
  // half into the identity turn the right half into the inverse.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m[r][c] : (c - 4 == r ? 1.0 : 0.0);
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // Even the largest candidate is practically zero, so dividing by it would give useless huge
    // values.
    if (std::fabs(a[pivot][col]) < 1e-30) {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = 0;
      return;
    }
    for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
    double inv = 1.0 / a[col][col];
    for (int c = 0; c < 8; ++c) a[col][c] *= inv;
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Saved first, because the loop below sets a[r][col] to zero when it reaches that column.
      double f = a[r][col];
      for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = static_cast<float>(a[r][c + 4]);
}

}  // namespace

extern "C" {

void cgGLSetStateMatrixParameter(CGparameter handle, CGGLmatrix matrix,
                                 CGGLmatrixTransform transform) {
  _CGparameter* p = checkParameter(handle);
  if (!p) return;
  // Only a 4x4 float matrix passes, which matches the 16 floats handed over at the end.
  if (!p->type.isMatrix() || p->type.rows != 4 || p->type.size != 4 ||
      p->type.base != Cg::Base::Float) {
    raise(p->context, CG_NOT_MATRIX_PARAM_ERROR);
    return;
  }
  if (!haveGL()) {
    raise(p->context, CG_INVALID_PARAMETER_ERROR);
    return;
  }
  Matrix m;
  switch (matrix) {
    case CG_GL_MODELVIEW_MATRIX: fromGL(GL_MODELVIEW_MATRIX, m); break;
    case CG_GL_PROJECTION_MATRIX: fromGL(GL_PROJECTION_MATRIX, m); break;
    case CG_GL_TEXTURE_MATRIX: fromGL(GL_TEXTURE_MATRIX, m); break;
    case CG_GL_MODELVIEW_PROJECTION_MATRIX: {
      Matrix mv, proj;
      fromGL(GL_MODELVIEW_MATRIX, mv);
      fromGL(GL_PROJECTION_MATRIX, proj);
      // With column vectors the right-hand matrix applies first: modelview, then projection.
      multiply(proj, mv, m);
      break;
    }
    default: raise(p->context, CG_INVALID_ENUMERANT_ERROR); return;
  }
  switch (transform) {
    case CG_GL_MATRIX_IDENTITY: break;
    case CG_GL_MATRIX_TRANSPOSE: transpose(m); break;
    case CG_GL_MATRIX_INVERSE: invert(m); break;
    case CG_GL_MATRIX_INVERSE_TRANSPOSE:
      invert(m);
      transpose(m);
      break;
    default: raise(p->context, CG_INVALID_ENUMERANT_ERROR); return;
  }
  // `m` is row-major, hence the `fr` variant. It is reached only when both enumerants are valid,
  // so an error leaves the parameter unchanged.
  cgSetMatrixParameterfr(handle, &m[0][0]);
}

}  // extern "C"
