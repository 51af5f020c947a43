// Quiltmap's entry point: --help and --version, the model chooser or the usage box, the
// option scan and the start-up sequence inside the top-level handler (the console's for an
// export run).
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/startup/ModelChooser.h"
#include "app/startup/Options.h"
#include "app/startup/Startup.h"
#include "app/startup/TopLevel.h"
#include "app/startup/Usage.h"
#include "platform/dialogs/MessageBox.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails and is reported like a full disk, instead
  // of ending the program with the unsaved paint.
  std::signal(SIGXFSZ, SIG_IGN);
  // Memory freed by the build's threads goes back to the system as it is freed, not
  // kept in each thread's heap: several hundred MB less at the peak of a build.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  for (int a = 1; a < argc; ++a) {
    const bool help = std::strcmp(argv[a], "--help") == 0 || std::strcmp(argv[a], "-h") == 0;
    if (help || std::strcmp(argv[a], "--version") == 0) {
      std::fputs(help ? usageText().c_str() : versionText(), stdout);
      return 0;
    }
  }
  // A session names its model; without one, and with a display and the panel, the file
  // chooser asks for the model.
  std::vector<char*> arguments(argv, argv + argc);
  bool session = false, noPanel = false;
  for (int a = 1; a < argc; ++a) {
    session = session || (std::strcmp(argv[a], "--session") == 0 && a + 1 < argc);
    noPanel = noPanel || std::strcmp(argv[a], "--no-panel") == 0;
  }
  std::string chosen;
  if (argc < 2 || (meshPathArgument(argc, argv).empty() && !session)) {
    const char* display = std::getenv("DISPLAY");
    if (!noPanel && display != nullptr && *display != '\0')
      chosen = chooseModelFile("Quiltmap - open a model");
    if (chosen.empty()) {
      Platform::showMessageBox("Please provide the following arguments", "quiltmap  <geom.3ds>\n",
                               Platform::MessageIcon::Information);
      std::exit(-1);
    }
    arguments.insert(arguments.begin() + 1, chosen.data());
  }
  const StartupOptions options = scanOptions(int(arguments.size()), arguments.data());
  // Made before start-up and destroyed at process exit, which finishes a movie still
  // being recorded.
  static Application application;
  application.arguments.assign(arguments.begin(), arguments.end());
  const auto startup = [&options] { runStartup(application, options); };
  return options.exportOnly ? runScriptTopLevel(startup) : runTopLevel(startup);
}
