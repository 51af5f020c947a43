#pragma once
// Paint maps across builds: the build the running program made, written into the paint
// maps it saves, and the paint of a map file for this build, carried over from the
// build that made it when that was another build of the same model.
#include <string>

#include "tiles/PaintMapFiles.h"

struct Application;

// The model (its file name and hash) and the options of the running build.
PaintMapBuild runningBuild(const Application& app);

// The paint of the map file `fileName` for the current layer of g_PaintTree: read as it
// is (readPaintImage at the paint map's size; an RGB file covers a transparent layer
// wholly) when the file names no build or this one; when another build of this model
// made it, that build made again on the CPU and the paint read through its lookup
// (resamplePaint), texels without old paint keeping the layer's, with `note` told what
// was done ("[Paint map] paintmap.png was made at depth 8 ...: made again on the CPU in
// 1.20 s; 12 of 34567 texels found no old paint"). Throws "PaintMap::load - <file> was
// painted on <name> (hash <h>), not on this model <name> (hash <h>)" for another model,
// and the Fatal of the reads.
PaintTargets::Image paintMapForThisBuild(const Application& app, const char* fileName,
                                         std::string& note);
