// Quiltmap's entry point: the usage box, the option scan and the start-up sequence
// inside the top-level handler.
#include <cstdlib>

#include "app/Options.h"
#include "app/Startup.h"
#include "app/TopLevel.h"
#include "platform/dialogs/MessageBox.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    Platform::showMessageBox("Please provide the following arguments", "quiltmap  <geom.3ds>\n",
                             Platform::MessageIcon::Information);
    std::exit(-1);
  }
  const StartupOptions options = scanOptions(argc, argv);
  return runTopLevel([&options] { runStartup(options); });
}
