/*
 * Ties the live state of the program, spread over globals, the view and the application, to its
 * session and recovery files. captureSession collects that state, and markOf condenses it into a
 * mark that is cheap to compare. A save sets both marks, an autosave only `autosaved`, so
 * autosaved work still counts as unsaved in sessionChanged. The background write is reached only
 * through `writing`, and saveSession and endSession wait for it before they remove the recovery
 * file.
 */
#include "app/commands/Session.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/input/ViewManipulator.h"

namespace {

// The length is compared first, because the subtraction would wrap around for a text shorter than
// `end`.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every layer's paint, read back.
std::vector<LayerImage> readLayers() {
  const PaintLayers& layers = g_PaintTree->paintMap().layers();
  std::vector<LayerImage> paint;
  for (int i = 0; i < layers.count(); ++i) paint.push_back(layers.read(i));
  return paint;
}

// What the running program holds now, `data` being its captureSession.
SessionState::Mark markOf(const SessionData& data) {
  // The revision stands for the pixels and the text for everything else, so no image has to be
  // compared.
  return SessionState::Mark{g_PaintTree->paintMap().revision(), sessionSettingsText(data)};
}

// The result points into `images`, which must outlive it and not be resized meanwhile.
std::vector<const LayerImage*> pointers(const std::vector<LayerImage>& images) {
  std::vector<const LayerImage*> out;
  for (const LayerImage& i : images) out.push_back(&i);
  return out;
}

}  // namespace

std::string recoveryFileOf(const std::string& file) {
  // Both "cat.qms" and "cat" become "cat.recovery.qms".
  const std::string stem = endsWith(file, ".qms") ? file.substr(0, file.size() - 4) : file;
  return stem + ".recovery.qms";
}

std::string modelRecoveryFile(const std::string& modelPath) {
  // The folder is dropped: "/models/cat.glb" gives "cat.recovery.qms", relative to the working
  // folder.
  return std::filesystem::path(modelPath).stem().string() + ".recovery.qms";
}

// Takes the layers' settings but not their pixels, which keeps it light enough for change checks.
SessionData captureSession(const Application& app) {
  SessionData d;
  d.modelPath = app.session.modelPath;
  d.modelHash = app.session.modelHash;
  d.maxDepth = g_MaxDepth;
  d.minCoverage = g_MinCoverage;
  d.tileRes = g_TileRes;
  d.maxres = app.buildMaxres;
  d.smoothNormals = g_SmoothNormals;
  for (int a = 0; a < 4; ++a) d.rotation[a] = ViewManipulator::rotation()[a];
  for (int a = 0; a < 3; ++a) d.translation[a] = ViewManipulator::translation()[a];
  d.radius = g_BrushRadius;
  d.colour[0] = g_BrushColor.r;
  d.colour[1] = g_BrushColor.g;
  d.colour[2] = g_BrushColor.b;
  d.hardness = app.brush.hardness;
  d.opacity = app.brush.opacity;
  d.mirrorAxis = app.brush.mirror.axis;
  d.mirrorOffset = app.brush.mirror.offset;
  d.visibleOnly = app.brush.visibleOnly;
  const PaintLayers& layers = g_PaintTree->paintMap().layers();
  for (int i = 0; i < layers.count(); ++i) d.layers.push_back(layers.settings(i));
  d.currentLayer = layers.current();
  return d;
}

std::string saveSession(Application& app) {
  SessionState& s = app.session;
  if (s.file.empty()) {
    // For the model cat.glb this gives cat.qms, and from it the same recovery name as
    // modelRecoveryFile, so the removal below finds an earlier autosave.
    s.file = std::filesystem::path(s.modelPath).stem().string() + ".qms";
    s.recoveryFile = recoveryFileOf(s.file);
  }
  const SessionData data = captureSession(app);
  const std::vector<LayerImage> paint = readLayers();
  writeSessionFile(s.file.c_str(), data, pointers(paint));
  // Set only after the write returned, so a save that throws leaves the work marked as changed.
  s.saved = s.autosaved = markOf(data);
  // The session holds everything the recovery file held.
  if (s.writing.valid()) s.writing.wait();
  // The background write has ended by now and cannot bring the file back after its removal. A
  // recovery file that does not exist is no failure.
  std::error_code ignored;
  std::filesystem::remove(s.recoveryFile, ignored);
  std::error_code error;
  // The size serves the message alone; when it cannot be read, the line says 0.0 MB.
  const double mb = double(std::filesystem::file_size(s.file, error)) / (1024.0 * 1024.0);
  char line[600];
  std::snprintf(line, sizeof line, "[Session] saved %s (%zu layer%s, %.1f MB)", s.file.c_str(),
                data.layers.size(), data.layers.size() == 1 ? "" : "s", error ? 0.0 : mb);
  std::fprintf(stderr, "%s\n", line);
  return line;
}

// The cheap tests come first, since this runs every frame; the state is captured only once they
// have passed.
void autosaveTick(Application& app) {
  SessionState& s = app.session;
  if (s.autosaveSeconds <= 0.0 || g_PaintTree == nullptr || s.recoveryFile.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - s.lastAutosave).count() < s.autosaveSeconds) return;
  // A wait of zero seconds just asks whether the last write is done. Starting another too early
  // would stall the frame, because replacing an unfinished std::async future blocks until its task
  // ends.
  if (s.writing.valid() && s.writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    return;
  PaintMap& paint = g_PaintTree->paintMap();
  // The clock is not reset yet, so the autosave is tried again on the next frame after the stroke.
  if (paint.strokeOpen()) return;
  // Reset even if nothing turns out to have changed, which limits the capture below to once per
  // interval.
  s.lastAutosave = now;
  SessionData data = captureSession(app);
  // Must be taken before `data` is moved into the thread.
  const SessionState::Mark held = markOf(data);
  if (held == s.autosaved) return;
  s.autosaved = held;
  // The paint is read here; the PNG files and the archive are made on their own thread.
  auto layers = std::make_shared<std::vector<LayerImage>>(readLayers());
  const std::string file = s.recoveryFile;
  // The task owns its copy of the name, the settings and the pixels, so it reads neither `app` nor
  // the globals while painting goes on.
  s.writing = std::async(std::launch::async, [file, data = std::move(data), layers] {
    try {
      writeSessionFile(file.c_str(), data, pointers(*layers));
      std::fprintf(stderr, "[Session] autosaved %s\n", file.c_str());
    } catch (const Vantor::Errors::Fatal& e) {
      std::fprintf(stderr, "[Session] autosave failed: %s\n", e.message());
    }
  });
}

void restoreSession(Application& app, const SessionData& data, const std::string& file) {
  PaintMap& paint = g_PaintTree->paintMap();
  const Vantor::GPUTex::RenderTarget2D& map = *paint.target(0);
  // Read before anything is changed, so a damaged file throws while the program's state is still
  // whole.
  const std::vector<LayerImage> images =
      readSessionLayers(file.c_str(), int(data.layers.size()), map.width(), map.height());
  paint.setLayers(data.layers, pointers(images), data.currentLayer);
  for (int a = 0; a < 4; ++a) ViewManipulator::rotation()[a] = data.rotation[a];
  for (int a = 0; a < 3; ++a) ViewManipulator::translation()[a] = data.translation[a];
  g_BrushRadius = data.radius;
  g_BrushColor = BrushColor{data.colour[0], data.colour[1], data.colour[2]};
  app.brush.hardness = data.hardness;
  app.brush.opacity = data.opacity;
  app.brush.mirror.axis = data.mirrorAxis;
  app.brush.mirror.offset = data.mirrorOffset;
  app.brush.visibleOnly = data.visibleOnly;
  // A restored recovery file holds work that its session file lacks.
  if (file == app.session.recoveryFile) {
    // Only the `autosaved` mark moves. `saved` stays as it was, so sessionChanged keeps reporting
    // the recovered work until it is saved. The state is captured anew, after all the values above
    // were set.
    app.session.autosaved = markOf(captureSession(app));
  } else {
    markSessionSaved(app);
  }
}

void markSessionSaved(Application& app) {
  app.session.saved = app.session.autosaved = markOf(captureSession(app));
}

bool sessionChanged(const Application& app) {
  return g_PaintTree != nullptr && !(markOf(captureSession(app)) == app.session.saved);
}

// The wait comes first even when the recovery file is then kept, so that a write in progress is
// completed.
void endSession(Application& app) {
  if (app.session.writing.valid()) app.session.writing.wait();
  if (app.session.recoveryFile.empty() || !app.session.running) return;
  std::error_code ignored;
  std::filesystem::remove(app.session.recoveryFile, ignored);
}
