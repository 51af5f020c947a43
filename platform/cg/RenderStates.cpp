/*
 * Turns one state assignment of a pass into a RenderState plus up to four integers that GL calls
 * can take. The work is driven by tables: kStates gives each state its kind of value and how many
 * it needs, and the kind picks the name table that leafValue searches. translateRenderState finds
 * the state, flattens the value into leaves, then checks and converts them one by one. Nothing
 * here calls GL; only its constants are used.
 */
#include "platform/cg/RenderStates.h"

#include <GL/gl.h>
#include <strings.h>

namespace Cg {

namespace {

struct Named {
  const char* name;
  int value;
};

const Named kBlendFactors[] = {{"Zero", GL_ZERO},
                               {"One", GL_ONE},
                               {"SrcColor", GL_SRC_COLOR},
                               {"OneMinusSrcColor", GL_ONE_MINUS_SRC_COLOR},
                               {"SrcAlpha", GL_SRC_ALPHA},
                               {"OneMinusSrcAlpha", GL_ONE_MINUS_SRC_ALPHA},
                               {"DstAlpha", GL_DST_ALPHA},
                               {"OneMinusDstAlpha", GL_ONE_MINUS_DST_ALPHA},
                               {"DstColor", GL_DST_COLOR},
                               {"OneMinusDstColor", GL_ONE_MINUS_DST_COLOR},
                               {"SrcAlphaSaturate", GL_SRC_ALPHA_SATURATE}};
// Two spellings may share one GL value: LEqual and LessEqual both give GL_LEQUAL, GEqual and
// GreaterEqual both give GL_GEQUAL.
const Named kFuncs[] = {{"Never", GL_NEVER},         {"Less", GL_LESS},
                        {"LEqual", GL_LEQUAL},       {"LessEqual", GL_LEQUAL},
                        {"Equal", GL_EQUAL},         {"Greater", GL_GREATER},
                        {"NotEqual", GL_NOTEQUAL},   {"GEqual", GL_GEQUAL},
                        {"GreaterEqual", GL_GEQUAL}, {"Always", GL_ALWAYS}};
const Named kFaces[] = {
    {"Front", GL_FRONT}, {"Back", GL_BACK}, {"FrontAndBack", GL_FRONT_AND_BACK}};
const Named kBools[] = {{"true", 1}, {"false", 0}};

enum class ValueKind { Bool, Func, Face, BlendFactor };

// `count` is the exact number of values the state takes, not a maximum. It must not exceed 4, the
// size of RenderStateSetting::values.
struct StateInfo {
  const char* name;
  RenderState state;
  ValueKind kind;
  int count;
};

const StateInfo kStates[] = {{"DepthTestEnable", RenderState::DepthTestEnable, ValueKind::Bool, 1},
                             {"DepthMask", RenderState::DepthMask, ValueKind::Bool, 1},
                             {"DepthFunc", RenderState::DepthFunc, ValueKind::Func, 1},
                             {"CullFaceEnable", RenderState::CullFaceEnable, ValueKind::Bool, 1},
                             {"CullFace", RenderState::CullFace, ValueKind::Face, 1},
                             {"BlendEnable", RenderState::BlendEnable, ValueKind::Bool, 1},
                             {"BlendFunc", RenderState::BlendFunc, ValueKind::BlendFactor, 2},
                             {"ColorMask", RenderState::ColorMask, ValueKind::Bool, 4},
                             {"AlphaTestEnable", RenderState::AlphaTestEnable, ValueKind::Bool, 1}};

// Compares without case and leaves `value` untouched when no name matches.
template <size_t N>
bool lookup(const Named (&table)[N], const std::string& name, int& value) {
  for (const Named& n : table)
    if (strcasecmp(n.name, name.c_str()) == 0) {
      value = n.value;
      return true;
    }
  return false;
}

// One value of a state: a literal or a name from the state's table.
bool leafValue(const Expr& e, ValueKind kind, int& value) {
  // Literals fit only Bool states, so `DepthFunc = 1` is refused although `DepthMask = 1` is
  // accepted. `value` is written even when the result is false.
  if (e.kind == ExprKind::BoolLiteral || e.kind == ExprKind::IntLiteral) {
    value = static_cast<int>(e.integer);
    return kind == ValueKind::Bool;
  }
  if (e.kind != ExprKind::Name) return false;
  switch (kind) {
    case ValueKind::Bool: return lookup(kBools, e.text, value);
    case ValueKind::Func: return lookup(kFuncs, e.text, value);
    case ValueKind::Face: return lookup(kFaces, e.text, value);
    case ValueKind::BlendFactor: return lookup(kBlendFactors, e.text, value);
  }
  return false;
}

}  // namespace

// `pass.value` must not be null. On failure `out` may already hold the state and some of the
// values, so use it only when the result is true.
bool translateRenderState(const PassState& pass, RenderStateSetting& out,
                          Diagnostics& diagnostics) {
  const StateInfo* info = nullptr;
  for (const StateInfo& s : kStates)
    if (strcasecmp(s.name, pass.name.c_str()) == 0) info = &s;
  if (!info) {
    diagnostics.error(pass.loc, "unknown state '" + pass.name + "'");
    return false;
  }
  out.state = info->state;
  // A single value, or a list / constructor of `count` values.
  std::vector<const Expr*> leaves;
  const Expr& v = *pass.value;
  if (v.kind == ExprKind::InitList || v.kind == ExprKind::Construct) {
    for (const auto& a : v.args) leaves.push_back(a.get());
  } else {
    leaves.push_back(&v);
  }
  // `BlendFunc = {SrcAlpha, One}` gives two leaves, matching count 2, and fills values[0] and
  // values[1]. `BlendFunc = One` gives one leaf and fails here, before a value is written.
  bool ok = static_cast<int>(leaves.size()) == info->count;
  for (size_t i = 0; ok && i < leaves.size(); ++i)
    ok = leafValue(*leaves[i], info->kind, out.values[i]);
  if (!ok) diagnostics.error(pass.loc, "invalid value for state '" + pass.name + "'");
  return ok;
}

}  // namespace Cg
