#pragma once
// Another model or session for the running program: the mesh, the cube and the paint
// tree live until the process ends, so the program is run again in its place.
#include <string>

struct Application;

// Asks about unsaved work first (save the session, discard, cancel; nothing is asked
// when the session file holds it all, sessionChanged), then replaces the process by a run on
// `model` (or, when it is empty, on the session `session`) with this run's other
// options (restartArguments). Returns when the user cancelled; throws
// Vantor::Errors::Fatal when the program cannot be run again.
void restartOn(Application& app, const std::string& model, const std::string& session);
