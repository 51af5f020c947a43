/*
 * Turns the entries of a sampler_state block into pairs of GL parameter and value that can later
 * be passed to glTexParameteri. Each entry's name is looked up in a table of states, and the state
 * found decides whether its value is looked up among the filters or the wrap modes. Errors are
 * reported at the entry's location and do not stop the loop, so one run reports each bad entry.
 */
#include "platform/cg/SamplerStates.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <strings.h>

namespace Cg {

namespace {

struct Named {
  const char* name;
  int value;
};

const Named kFilters[] = {{"Nearest", GL_NEAREST},
                          {"Linear", GL_LINEAR},
                          {"NearestMipmapNearest", GL_NEAREST_MIPMAP_NEAREST},
                          {"LinearMipmapNearest", GL_LINEAR_MIPMAP_NEAREST},
                          {"NearestMipmapLinear", GL_NEAREST_MIPMAP_LINEAR},
                          {"LinearMipmapLinear", GL_LINEAR_MIPMAP_LINEAR}};
const Named kWraps[] = {{"Repeat", GL_REPEAT},
                        {"Wrap", GL_REPEAT},
                        {"Clamp", GL_CLAMP},
                        {"ClampToEdge", GL_CLAMP_TO_EDGE},
                        {"ClampToBorder", GL_CLAMP_TO_BORDER},
                        {"Border", GL_CLAMP_TO_BORDER},
                        {"MirroredRepeat", GL_MIRRORED_REPEAT},
                        {"Mirror", GL_MIRRORED_REPEAT}};
// The Address names are aliases: U, V and W lead to the same GL parameters as WrapS, WrapT and
// WrapR.
const Named kStates[] = {{"MinFilter", GL_TEXTURE_MIN_FILTER}, {"MagFilter", GL_TEXTURE_MAG_FILTER},
                         {"WrapS", GL_TEXTURE_WRAP_S},         {"WrapT", GL_TEXTURE_WRAP_T},
                         {"WrapR", GL_TEXTURE_WRAP_R},         {"AddressU", GL_TEXTURE_WRAP_S},
                         {"AddressV", GL_TEXTURE_WRAP_T},      {"AddressW", GL_TEXTURE_WRAP_R}};

// Takes the table by reference to array so that its length is deduced and a new row needs no other
// change. The result points into the static table, or is null if no name matches.
template <size_t N>
const Named* find(const Named (&table)[N], const std::string& name) {
  for (const Named& n : table)
    if (strcasecmp(n.name, name.c_str()) == 0) return &n;
  return nullptr;
}

}  // namespace

// Appends to `out` and does not clear it. After a false result the good entries are still there,
// in source order.
bool translateSamplerStates(const std::vector<SamplerStateEntry>& entries,
                            std::vector<SamplerSetting>& out, Diagnostics& diagnostics) {
  bool ok = true;
  for (const SamplerStateEntry& e : entries) {
    if (strcasecmp(e.name.c_str(), "Texture") == 0) continue;
    const Named* state = find(kStates, e.name);
    if (!state) {
      diagnostics.error(e.loc, "unknown sampler state '" + e.name + "'");
      ok = false;
      continue;
    }
    bool filter = state->value == GL_TEXTURE_MIN_FILTER || state->value == GL_TEXTURE_MAG_FILTER;
    // The state picks the table, so "Repeat" for MinFilter is an invalid value although it is a
    // known wrap mode.
    const Named* value = filter ? find(kFilters, e.value) : find(kWraps, e.value);
    // GL accepts just GL_NEAREST and GL_LINEAR for magnification, so LinearMipmapLinear passes for
    // MinFilter but is refused here.
    bool mipmapOnMag = state->value == GL_TEXTURE_MAG_FILTER && value &&
                       value->value != GL_NEAREST && value->value != GL_LINEAR;
    if (!value || mipmapOnMag) {
      diagnostics.error(e.loc,
                        "invalid value '" + e.value + "' for sampler state '" + e.name + "'");
      ok = false;
      continue;
    }
    out.push_back(SamplerSetting{static_cast<unsigned int>(state->value), value->value});
  }
  return ok;
}

}  // namespace Cg
