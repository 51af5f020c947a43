#pragma once
// The on-screen text of the normal view (the help panel and the frame rate) and the
// resources start-up makes for it.

class CFont;

// The font of the on-screen text, made by createTextResources and never destroyed;
// null before.
extern CFont* g_Font;

// Start-up: creates g_Font from the glyph sheet `glyphSheet` ("default.tga" of the data
// folder), gives it to the
// profiler and registers the profiler's "FPS" value (the frame rate), "draw" timer
// (0xffff00) and "commit" timer (0x00ff00). Needs the window's GL context; throws
// CCorbelException for a missing or bad glyph sheet.
void createTextResources(const char* glyphSheet = "default.tga");

// The profiler's indices of the entries above.
struct TextProfilerEntries {
  int fps, draw, commit;
};
extern TextProfilerEntries g_TextProfilerEntries;

// The state of opaque white text drawn with g_Font: no blending, no lighting,
// texturing on, colour white.
void setOpaqueTextState();

// Draws the help panel, then the frame rate and the brush status, over the normal view; nothing
// before createTextResources. Leaves the enable state and the matrices as it found them.
void drawOnScreenText();
