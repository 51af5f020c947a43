#pragma once
// The texts of --help and --version.

// The usage line, the mesh formats and every option, for standard output.
const char* usageText();

// "quiltmap <version>\n".
const char* versionText();
