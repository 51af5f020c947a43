/*
 * Runs the program body and shows the message of the four exception types named here in an error
 * box, after which the run returns normally; other exceptions pass through.
 */
#include "app/TopLevel.h"

#include "platform/dialogs/MessageBox.h"
#include "vantor/Errors/Errors.h"
#include "vantor/Errors/LibraryErrors.h"

void showFatalError(const char* message) {
  Platform::showMessageBox("FATAL Error", message, Platform::MessageIcon::Error);
}

int runTopLevel(const std::function<void()>& body) {
  try {
    body();
  } catch (const Vantor::Errors::Fatal& e) {
    showFatalError(e.message());
  } catch (const CCorbelException& e) {
    showFatalError(e.message());
  } catch (const CBrindleException& e) {
    showFatalError(e.message());
  } catch (const CCoreException& e) {
    showFatalError(e.message());
  }
  return 0;
}
