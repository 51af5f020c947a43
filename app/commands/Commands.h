#pragma once
// The key handler of the application. Keys arrive after the view manipulator has seen
// them (r resets the view there).
#include <cstdint>

struct Application;

// Acts on the pressed character (case-sensitive; other keys do nothing): view and
// mode switches, brush radius and colour, clear colours, the selection report and
// refinement, re-encoding, program reload, memory reports, the view printout (\),
// the shot (*), the paint map saved (s) and loaded (l), the export of the painted mesh
// to app.exportFile (E) and as textured glTF to painted.glb (G), the movie (R) and the
// adaptive paint fix-up (| outside the tree view; it beeps inside), undo (Ctrl+Z) and
// redo (Ctrl+Y, Ctrl+Shift+Z) of strokes, the brush hardness ({ }) and opacity (< >) in
// tenths, the eyedropper (e, served by the next frame at the last mouse position), the
// mirror plane (y cycles none, x, y, z through the centre of app.modelBox; Y puts it
// through the point under the mouse, served by the next frame), the visible surface
// only (b), face blending (n), the start-up view (o), the framed model (v) and the key
// list (h), and the layer keys of onLayerKey. The commands that change or write something answer
// through app.text.feedback (standard error and the window). q finishes a movie being recorded and
// ends the process with status 0. Keys that reach the octree (m ! / * s l E | Ctrl+Z Ctrl+Y) need
// g_PaintTree. Fatal errors of the commands propagate to the caller, except those of the selection
// report and refinement, which report them on standard error, and those of s, l, E, | and the shot,
// which go through runFileCommand with app.hooks.
void onKeyDown(Application& app, uint8_t key);

// The mirror plane across `axis` (0 to 2) through the centre of app.modelBox, or none
// (-1): what y and the panel set.
void setMirrorAxis(Application& app, int axis);
