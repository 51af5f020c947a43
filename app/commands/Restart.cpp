/*
 * Ends the session and runs the same executable again in this process, with the model or session
 * put ahead of the remaining options.
 */
#include "app/commands/Restart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/Application.h"
#include "app/Globals.h"
#include "app/startup/Options.h"
#include "platform/dialogs/QuestionBox.h"
#include "vantor/Errors/Errors.h"

void restartOn(Application& app, const std::string& model, const std::string& session) {
  if (sessionChanged(app)) {
    const int answer = Platform::askChoice("Quiltmap - unsaved paint",
                                           "The paint changed since it was last saved.",
                                           {"Save the session", "Discard", "Cancel"});
    if (answer == 0) {
      saveSession(app);
    } else if (answer != 1) {
      // Cancelling leaves before anything was saved, removed or closed.
      return;
    }
  }
  std::vector<std::string> arguments = restartArguments(app.arguments);
  if (model.empty()) {
    // Inserted after element 0, the program's own name, so the list must not be empty.
    arguments.insert(arguments.begin() + 1, {"--session", session});
  } else {
    arguments.insert(arguments.begin() + 1, model);
  }
  std::fprintf(stderr, "[Restart] %s\n", model.empty() ? session.c_str() : model.c_str());
  // Has to come before execv, which ends the other threads and would cut off an autosave.
  endSession(app);
  // execv discards whatever is still buffered in stdio.
  std::fflush(stderr);
  std::fflush(stdout);
  std::vector<char*> argv;
  // The pointers lead into `arguments`, which must not change any more.
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv("/proc/self/exe", argv.data());
  // Reached only when execv failed, as it does not return otherwise.
  Vantor::Errors::fatal("cannot run Quiltmap again (%s)", std::strerror(errno));
}
