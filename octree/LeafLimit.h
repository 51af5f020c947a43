#pragma once
// The most leaves that can own tiles, and the failure of a build that makes more.

// One uv map texel per leaf that owns tiles: 256 x 256.
constexpr int kMaxTiledLeaves = 256 * 256;

// Prints on standard error and throws Vantor::Errors::Fatal "<where> <leaves> leaves,
// more than the <limit> the uv map holds: lower --depth or --mincov". `where` names
// the operation ("[TileManager::pack]"), not null.
[[noreturn]] void failTooManyLeaves(const char* where, long long leaves, int limit);
