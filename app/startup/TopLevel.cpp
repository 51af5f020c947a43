/*
 * Turns the known failure types thrown by a piece of work into a reported message, with the
 * catching in one function and the entry points differing in the reporter they pass and the exit
 * code they return.
 */
#include "app/startup/TopLevel.h"

#include <cstdio>

#include "platform/dialogs/MessageBox.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

namespace {

void printFatalError(const char* message) {
  std::fprintf(stderr, "FATAL Error: %s\n", message);
  std::fflush(stderr);
}

}  // namespace

void showFatalError(const char* message) {
  // The text also goes to the console, where it stays after the box is closed.
  printFatalError(message);
  Platform::showMessageBox("FATAL Error", message, Platform::MessageIcon::Error);
}

// An exception of a type not listed here passes through to the caller, and so does one thrown by
// `report` itself.
bool runReportingFailures(const std::function<void()>& body, void (*report)(const char*)) {
  try {
    body();
    return true;
  } catch (const Vantor::Errors::Fatal& e) {
    report(e.message());
  } catch (const CCorbelException& e) {
    report(e.message());
  } catch (const CBrindleException& e) {
    report(e.message());
  } catch (const CCoreException& e) {
    report(e.message());
  }
  return false;
}

int runTopLevel(const std::function<void()>& body) {
  runReportingFailures(body, &showFatalError);
  return 0;
}

int runScriptTopLevel(const std::function<void()>& body) {
  return runReportingFailures(body, &printFatalError) ? 0 : 1;
}
