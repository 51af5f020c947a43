/*
 * Compiles the paint effect, allocates the pair of paint targets and moves pixels into and out of
 * them. The constructor looks up the effect's handles; create must then come before the writes and
 * reads, which dereference the targets. Whole images are drawn into both targets by writeBoth
 * through runPass, while writeRegions bypasses the effect and writes the texels directly. Either
 * way the two targets end up equal, and copyIntoPaint and writeRegions finish with showPaint so
 * that the main program samples the result.
 */
#include "tiles/PaintTargets.h"

#include "platform/cg/CgGL.h"
#include "vantor/Errors/Errors.h"
#include "vantor/GPUTex/Tex2D.h"

PaintTargets::PaintTargets(const std::string& source, CHrdwTree& gpu) : m_Gpu(gpu) {
  // The effect has to compile first, since the lookups below ask its shader for their names.
  VANTOR_CALLER(m_Effect.init(source.c_str()));
  Vantor::CgHelpers::CgShader& shader = m_Effect.shader();
  m_Techniques.main.init(shader, "t_main");
  m_Techniques.init.init(shader, "t_init");
  m_Techniques.move.init(shader, "t_move");
  m_Techniques.coverage.init(shader, "t_coverage");
  m_Techniques.layer.init(shader, "t_layer");
  Parameters& p = m_Parameters;
  // Pairs handles with their names in the effect so that one loop can look them up. A handle added
  // to Parameters also needs a row here, or this constructor leaves it uninitialised.
  struct {
    Vantor::CgHelpers::CgParameter* parameter;
    const char* name;
  } const kParameters[] = {{&p.brushCenter, "BrushCenter"},
                           {&p.brushColor, "BrushColor"},
                           {&p.brushRadius, "BrushRadius"},
                           {&p.tileMap, "TileMap"},
                           {&p.previous, "Previous"},
                           {&p.src, "Src"},
                           {&p.srcPos, "SrcPos"},
                           {&p.srcRes, "SrcRes"},
                           {&p.dstPos, "DstPos"},
                           {&p.srcScaling, "SrcScaling"},
                           {&p.invPaintMapSize, "InvPaintMapSize"},
                           {&p.brushHardness, "BrushHardness"},
                           {&p.brushOpacity, "BrushOpacity"},
                           {&p.dabs, "Dabs"},
                           {&p.dabCount, "DabCount"},
                           {&p.start, "Start"},
                           {&p.coverage, "Coverage"},
                           {&p.dabBounds, "DabBounds"},
                           {&p.strokeTag, "StrokeTag"},
                           {&p.mirrorPlane, "MirrorPlane"},
                           {&p.visibleOnly, "VisibleOnly"},
                           {&p.viewDepth, "ViewDepth"},
                           {&p.normals, "Normals"},
                           {&p.viewRows, "ViewRows"},
                           {&p.eye, "Eye"},
                           {&p.nearFar, "NearFar"},
                           {&p.pixelAtOne, "PixelAtOne"},
                           {&p.paintAlpha, "PaintAlpha"},
                           {&p.layerOpacity, "LayerOpacity"},
                           {&p.layerCoverage, "LayerCoverage"},
                           {&p.layerMode, "LayerMode"}};
  for (const auto& entry : kParameters) entry.parameter->init(shader, entry.name);
}

void PaintTargets::create(int width, int height) {
  for (auto& rt : m_PaintRT) {
    // The passes draw no geometry: no depth buffer.
    VANTOR_CALLER(rt = Vantor::GPUTex::createRenderTarget2D(width, height, false));
    glBindTexture(GL_TEXTURE_2D, rt->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    rt->bind();
    glClearColor(0.4f, 0.4f, 0.4f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT);
    rt->unbind();
  }
  // Both targets hold the same clear colour now, so m_CurrentRT can keep its old value when the
  // targets are made again.
  cgGLSetTextureParameter(cgGetNamedParameter(m_Gpu.mainProgram(), "PaintMap"),
                          m_PaintRT[m_CurrentRT]->texture());
}

void PaintTargets::showPaint(const std::vector<Vantor::Math::PixelRect>* changed) {
  if (m_PaintRT[0].isNull()) return;
  // Only a composite uses `changed`; without one the shown target is bound directly and is already
  // up to date.
  const GLuint texture = m_Composite ? m_Composite(changed) : shown().texture();
  glBindTexture(GL_TEXTURE_2D, texture);
  // Linear both ways: the taps of a minified tile are bilinear too.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Filtering belongs to the texture object, and a flip or a composite can bring a different
  // texture on each call, so it is set every time. This also replaces the nearest minification
  // from create.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  cgGLSetTextureParameter(cgGetNamedParameter(m_Gpu.mainProgram(), "PaintMap"), texture);
}

void PaintTargets::runPass(Vantor::CgHelpers::CgTechnique& technique,
                           Vantor::GPUTex::RenderTarget2D& target,
                           const std::vector<Vantor::Math::PixelRect>* rects) {
  target.bind();
  glDisable(GL_DEPTH_TEST);
  technique.activate();
  // Null and empty differ: null draws the whole target, while an empty list goes to the overload
  // that takes rectangles.
  if (rects == nullptr) {
    m_Effect.apply(target.width(), target.height());
  } else {
    m_Effect.apply(target.width(), target.height(), *rects);
  }
  // Depth testing is switched on whatever its state was before, so a caller that wants it off must
  // disable it again after the pass.
  glEnable(GL_DEPTH_TEST);
  target.unbind();
}

// With m_CurrentRT 0, target 1 is written first, then target 0, and the flip to 1 makes target 0
// the shown one. `texture` must be neither target, because a pass would then sample the texture it
// is drawing into.
void PaintTargets::writeBoth(GLuint texture) {
  m_Parameters.previous.setTexture(texture);
  runPass(m_Techniques.init, shown());
  runPass(m_Techniques.init, next());
  flip();
}

void PaintTargets::writeBoth(const Image& image) {
  Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA> texture;
  VANTOR_CALLER(texture = Vantor::Memory::Pointer<Vantor::GPUTex::Tex2DRGBA>(
                    new Vantor::GPUTex::Tex2DRGBA(image)));
  writeBoth(texture->texture());
}

void PaintTargets::copyIntoPaint(GLuint texture) {
  writeBoth(texture);
  showPaint();
}

void PaintTargets::copyIntoPaint(const Image& image) {
  writeBoth(image);
  showPaint();
}

// No flip is needed, as both targets receive the same texels and the shown index stays valid.
void PaintTargets::writeRegions(const Image& image,
                                const std::vector<Vantor::Math::PixelRect>& rects) {
  for (auto& rt : m_PaintRT)
    for (const Vantor::Math::PixelRect& r : rects) rt->write(image, r);
  showPaint(&rects);
}

// Reads the shown target itself, so whatever a composite adds on screen is not included.
void PaintTargets::readPaint(Image& paint) const { shown().readBack(paint); }
