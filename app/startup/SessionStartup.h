#pragma once
// The session at start-up, before the build: which file to restore (the session of
// --session, or a recovery file newer than it, or the recovery file of a run on the same
// model without a session, asked about unless --recover or --no-recover), its model
// found (--model, or the file chooser when it moved) and checked against the hash it
// was saved with, and its build options made the run's.
#include <optional>
#include <string>

#include "app/commands/SessionFile.h"
#include "app/startup/Options.h"

struct Application;

struct SessionToRestore {
  SessionData data;
  std::string file;
};

// Sets app.session (file, recovery file, model path and hash, autosave) and, for a
// session to restore, options.meshPath, options.maxres and the build settings. Throws
// Vantor::Errors::Fatal for a damaged session, a model that cannot be found, a model
// whose hash changed ("<file>: the model <path> changed since the session was saved
// (hash <now>, the session has <then>)") and a new session without a model.
std::optional<SessionToRestore> prepareSession(Application& app, StartupOptions& options);

// app.session's model path (absolute) and hash for the model `meshPath`: no hash when
// it cannot be read (the loader then reports it).
void identifyModel(Application& app, const std::string& meshPath);
