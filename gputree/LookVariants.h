#pragma once
// The main fragment program compiled without the parts of the surface look that are
// off (LOOK_MINIFY, LOOK_BLEND, LOOK_CURSOR, LOOK_WIRE set to 0): a software
// rasteriser runs a branch that a uniform switches off under a mask, at the cost of the
// branch taken, so the plain lookup is cheapest as a program of its own.
#include <array>
#include <string>
#include <vector>

#include "platform/cg/Cg.h"

class LookVariants {
 public:
  LookVariants() = default;
  LookVariants(const LookVariants&) = delete;
  LookVariants& operator=(const LookVariants&) = delete;
  // The variants stay with the Cg context, as the programs of the GPU tree do.
  ~LookVariants() = default;

  // Variants of `full`, the program of every part, compiled from `source` (relative to
  // the Cg path) with the compile arguments `args`. Destroys the variants of the
  // program before (needs the Cg context then); `full` stays the caller's.
  void reset(CGprogram full, const char* source, std::vector<std::string> args);

  // The program for the look set on the full program's parameters (FilterMinified,
  // BlendFaces, CursorCentre.w, Wireframe): the full one when all four are on, else the
  // variant without those that are off, compiled at its first use, every parameter
  // value of the full program copied into it. A variant that does not compile is not
  // tried again and the full program stands in (the loader's message is on standard
  // error).
  CGprogram programFor();

 private:
  // The parts of a variant: bit 0 the minified filter, 1 the blended faces, 2 the
  // cursor, 3 the wireframe.
  static constexpr int kAll = 15;
  struct Variant {
    CGprogram program = nullptr;
    bool failed = false;
    // Parameters of the full program and the variant's of the same name.
    std::vector<std::pair<CGparameter, CGparameter>> pairs;
  };
  void clear();
  // Compiles variant `parts` and pairs its parameters with the full program's; false
  // when it does not compile.
  bool compile(int parts, Variant& v);
  // Copies every parameter value of the full program into the variant.
  static void copyValues(const Variant& v);

  CGprogram m_Full = nullptr;
  std::string m_Source;
  std::vector<std::string> m_Args;
  std::array<Variant, kAll> m_Variants;
};
