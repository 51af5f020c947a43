#pragma once
// The GL state of the on-screen text.

// The state of opaque white text drawn with g_Font: no blending, no lighting,
// texturing on, colour white.
void setOpaqueTextState();
