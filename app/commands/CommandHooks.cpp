/*
 * Supplies the commands with the platform's beep, colour chooser and error box as function
 * pointers, and runs file commands so that their failures end in the error hook.
 */
#include "app/commands/CommandHooks.h"

#include "app/startup/TopLevel.h"
#include "platform/dialogs/Beep.h"
#include "platform/dialogs/ColorDialog.h"

namespace {

void platformBeep() { Platform::beep(400, 100); }

bool platformChooseColor(BrushColor& colour) {
  Platform::Rgb rgb{colour.r, colour.g, colour.b};
  // The dialog works on a copy, which is dropped on cancel.
  if (!Platform::chooseColor(rgb)) return false;
  colour = BrushColor{rgb.r, rgb.g, rgb.b};
  return true;
}

}  // namespace

CommandHooks platformCommandHooks() {
  return CommandHooks{&platformBeep, &platformChooseColor, &showFatalError};
}

bool runFileCommand(const CommandHooks& hooks, const std::function<void()>& command) {
  return runReportingFailures(command, hooks.reportError);
}
