/*
 * Settles, before the octree is built, whether this run resumes saved work and on which model.
 * prepareSession picks a source file, reads it, has the model located and compares its hash with
 * the saved one; then it overwrites the start-up options and the build globals. That order
 * matters, because loading and building read those values afterwards. What it read is returned, so
 * that the layers can be put back once the surface exists, while app.session keeps the file names
 * and the model's identity.
 */
#include "app/startup/SessionStartup.h"

#include <cstdio>
#include <filesystem>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/startup/ModelChooser.h"
#include "platform/dialogs/QuestionBox.h"
#include "vantor/Errors/Errors.h"

namespace {

namespace fs = std::filesystem;

// Whether the recovery file `recovery` is to be restored: --recover, --no-recover, or
// the user's answer.
bool restoreRecovery(const StartupOptions& options, const std::string& recovery,
                     const std::string& what) {
  // A value of 0 or 1 answers at once, so the question box opens only for a negative value.
  if (options.recover >= 0) return options.recover == 1;
  const std::string text = "Quiltmap found the recovery file " + recovery + ", " + what +
                           ": the work of a run that did not end cleanly.\n\nRestore it?";
  return Platform::askQuestion("Quiltmap - recovery", text.c_str(), "Restore", "Skip");
}

// The session's model: --model, the path it was saved with, or the file chooser's answer
// when it is not there.
std::string findModel(const StartupOptions& options, const SessionToRestore& r) {
  // Taken without an existence test. The hash comparison in prepareSession still applies, so this
  // can point to a moved copy of the model but not to a different one.
  if (!options.modelPath.empty()) return options.modelPath;
  if (fs::exists(r.data.modelPath)) return r.data.modelPath;
  std::fprintf(stderr, "[Session] the model %s of %s is not there: asking for it\n",
               r.data.modelPath.c_str(), r.file.c_str());
  const std::string chosen =
      chooseModelFile(("Where is " + fs::path(r.data.modelPath).filename().string() + "?").c_str());
  if (chosen.empty()) {
    Vantor::Errors::fatal("%s: its model %s is not there; give it with --model PATH",
                          r.file.c_str(), r.data.modelPath.c_str());
  }
  return chosen;
}

}  // namespace

void identifyModel(Application& app, const std::string& meshPath) {
  // Stored before the hash is tried, so the path stands even when hashing throws; modelHash then
  // keeps the value it had.
  app.session.modelPath = fs::absolute(meshPath).string();
  try {
    app.session.modelHash = modelFileHash(meshPath);
  } catch (const Vantor::Errors::Fatal&) {
  }
}

std::optional<SessionToRestore> prepareSession(Application& app, StartupOptions& options) {
  SessionState& s = app.session;
  s.autosaveSeconds = options.autosaveSeconds;
  std::optional<SessionToRestore> restore;
  if (!options.sessionFile.empty()) {
    s.file = options.sessionFile;
    s.recoveryFile = recoveryFileOf(s.file);
    const bool exists = fs::exists(s.file);
    // The order of the tests matters: last_write_time throws for a missing file, so both files
    // must exist before their times are compared. A recovery file without its session counts as
    // newer, and equal times do not.
    const bool newer =
        fs::exists(s.recoveryFile) &&
        (!exists || fs::last_write_time(s.recoveryFile) > fs::last_write_time(s.file));
    std::string source;
    // Declining falls back to the session file, or to a new session when there is none. s.file
    // keeps naming the session even when the recovery file is the source.
    if (newer && restoreRecovery(options, s.recoveryFile, "newer than " + s.file)) {
      source = s.recoveryFile;
    } else if (exists) {
      source = s.file;
    }
    if (!source.empty()) restore = SessionToRestore{readSessionFile(source.c_str()), source};
  } else if (!options.meshPath.empty()) {
    // A run without a session: the recovery file of an earlier run on this model.
    const std::string recovery = modelRecoveryFile(options.meshPath);
    if (fs::exists(recovery)) {
      // Nobody asked for this file by name, so one that cannot be read costs a line on standard
      // error and the run goes on. A session given with --session has no such catch, and its
      // failure leaves the function.
      try {
        SessionToRestore r{readSessionFile(recovery.c_str()), recovery};
        // The path is compared first, so no question is asked about a recovery file saved for
        // another model.
        if (fs::absolute(options.meshPath) == fs::path(r.data.modelPath) &&
            restoreRecovery(options, recovery, "left by a run on " + options.meshPath))
          restore = std::move(r);
      } catch (const Vantor::Errors::Fatal& e) {
        std::fprintf(stderr, "[Session] %s skipped: %s\n", recovery.c_str(), e.message());
      }
    }
  }

  if (restore) {
    // The model, unchanged since the session was saved, and the build it was saved from.
    const std::string model = findModel(options, *restore);
    // Checked before any option or global changes. Unlike in identifyModel, a Fatal from the
    // hashing is not caught here.
    const std::string hash = modelFileHash(model);
    if (hash != restore->data.modelHash) {
      Vantor::Errors::fatal(
          "%s: the model %s changed since the session was saved (hash %s, the "
          "session has %s)",
          restore->file.c_str(), model.c_str(), hash.c_str(), restore->data.modelHash.c_str());
    }
    // The saved values replace those already set. For example, a session saved with maxres 512
    // builds with 512 although the option's default is 256.
    options.meshPath = model;
    options.maxres = restore->data.maxres;
    g_MaxDepth = restore->data.maxDepth;
    g_MinCoverage = float(restore->data.minCoverage);
    g_TileRes = restore->data.tileRes;
    g_SmoothNormals = restore->data.smoothNormals;
    std::fprintf(stderr, "[Session] opening %s: %s, depth %d, %zu layer%s\n", restore->file.c_str(),
                 model.c_str(), g_MaxDepth, restore->data.layers.size(),
                 restore->data.layers.size() == 1 ? "" : "s");
  } else if (options.meshPath.empty() && !options.modelPath.empty()) {
    // With nothing to restore, --model can still name the mesh of a new session, but a mesh path
    // already given wins.
    options.meshPath = options.modelPath;
  }
  if (options.meshPath.empty()) {
    Vantor::Errors::fatal(
        "%s does not exist yet: give the model to paint (quiltmap MODEL "
        "--session %s)",
        options.sessionFile.c_str(), options.sessionFile.c_str());
  }
  // The restored hash was just found equal to the file's, so the model is not hashed a second
  // time.
  if (restore) {
    s.modelPath = fs::absolute(options.meshPath).string();
    s.modelHash = restore->data.modelHash;
  } else {
    identifyModel(app, options.meshPath);
  }
  // Without --session the name derives from the model, so this has to wait until meshPath is
  // final.
  if (s.recoveryFile.empty()) s.recoveryFile = modelRecoveryFile(options.meshPath);
  return restore;
}
