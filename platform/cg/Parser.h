#pragma once
// Recursive-descent parser of the Cg dialect: structs, globals, functions,
// techniques and passes. Every node keeps the location of its first token.
#include <vector>

#include "platform/cg/Ast.h"
#include "platform/cg/Lexer.h"

namespace Cg {

// Parses the preprocessed `tokens` (ending with End) into a translation unit. The
// first syntax error is recorded in `diagnostics` and throws CompileAbort.
TranslationUnit parse(const std::vector<Token>& tokens, Diagnostics& diagnostics);

// The type named by a built-in type word ("float3x4", "half2", "sampler2D"), or a
// type with Base::Void when the word names none ("void" itself gives Void too).
bool builtinTypeFromName(const std::string& word, Type& type);

}  // namespace Cg
