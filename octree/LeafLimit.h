#pragma once
// The largest textures the GPU encoding may make, the most leaves that can own tiles,
// and the failures of a build that needs more.

#include <cstdint>

// The renderer's limits: 2D textures up to 16384 texels a side, 3D ones up to 2048,
// one texture up to 2 GiB (a 16384 x 16384 half-float RGBA tile map is exactly that).
constexpr int kMaxTexture2D = 16384;
constexpr int kMaxTexture3D = 2048;
constexpr int64_t kMaxTextureBytes = int64_t{1} << 31;

// The uv map holds one texel per leaf that owns tiles, 256 to a row. While the rows
// are at most 256 (kNarrowLeaves leaves) every grid field fits one byte; beyond, the
// rows grow up to the largest 2D texture and the grids' high bytes go to grids of
// their own.
constexpr int kUvMapWidth = 256;
constexpr int kNarrowLeaves = kUvMapWidth * 256;
constexpr int kMaxTiledLeaves = kUvMapWidth * kMaxTexture2D;

// Prints on standard error and throws Vantor::Errors::Fatal "<where> <leaves> leaves,
// more than the <limit> the uv map holds (256 x 16384 texels, the largest 2D texture):
// lower --depth or --mincov". `where` names the operation ("[TileManager::pack]"), not
// null.
[[noreturn]] void failTooManyLeaves(const char* where, long long leaves, int limit);

// Prints on standard error and throws Vantor::Errors::Fatal "<where> <nodes> octree
// nodes, more than the <limit> the octree texture's pool holds (64 x 64 x 64 boxes):
// lower --depth or --mincov".
[[noreturn]] void failTooManyNodes(const char* where, long long nodes, long long limit);

// Prints on standard error and throws Vantor::Errors::Fatal "<where> <what> needs <w> x
// <h> x <d> texels, more than the largest <kind> texture (<limit> texels a side<,
// bytes>): <advice>". A depth of 0 leaves the third size out (a 2D texture).
[[noreturn]] void failTextureTooLarge(const char* where, const char* what, int64_t w, int64_t h,
                                      int64_t d, const char* advice);
