#pragma once
// The capture commands of the keys *, s and l: numbered shots of the window with the
// paint map of the moment, and the paint map saved under and loaded from
// g_PaintMapFile. Each throws the Fatal of its file (run them through runFileCommand);
// a failure leaves the paint and every existing file as they were.

#include <string>

struct Application;

// The end of every frame, after all drawing and before the swap: the shot that key *
// asked for (app.shotPending; shotAndMap, through runFileCommand) and, while
// recording, the movie frame. Needs g_PaintTree and the window's GL context.
void serveCaptureRequests(Application& app);

// "shot%04d.png" of g_ShotCounter: the viewport read from the back buffer, top row
// first, RGB; "map%04d.png" of the same number: the paint the user sees, RGB, row 0 the
// texture's t = 0; then g_ShotCounter += 1. Throws the Fatal of either save. The shot
// served by serveCaptureRequests is announced through app.text.feedback.
void shotAndMap();

// Key s: the current layer's paint into g_PaintMapFile as RGBA, with the running build in
// its text (runningBuild); a map of 2048 x 2048
// texels or more shows its progress on standard error and in the window (q or Escape
// there cancels the save, the old file left as it was). Ends with the line "[Paint map]
// saved <file> (<w> x <h>, <size> MB)" (or the cancel's) on standard error, which it
// returns. Needs the window for a large map.
std::string savePaintMap();

// Key l: g_PaintMapFile as the current layer's paint, one undo step
// (paintMapForThisBuild); returns the note of a resampled map ("" otherwise).
std::string loadPaintMap();

// Start-up with --paint: g_PaintMapFile (as for l) as the paint the window starts from,
// no undo step; returns the same note.
std::string openPaintMap();
