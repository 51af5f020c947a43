#pragma once
#include <functional>

// Runs `body` inside the top-level handler: a Vantor::Errors::Fatal (and so a
// CgException), CCorbelException, CBrindleException or CCoreException is caught, its
// message shown in a modal "FATAL Error" box with the error icon (and written to
// standard error as "FATAL Error: <message>"), and 0 returned.
// Returns 0 as well when `body` returns.
int runTopLevel(const std::function<void()>& body);

// The top-level handler of an export run, which a script starts and no one watches:
// the message goes to standard error as "FATAL Error: <message>" instead of a box, and
// 1 is returned. Returns 0 when `body` returns.
int runScriptTopLevel(const std::function<void()>& body);

// Shows `message` in the "FATAL Error" box, for a failure that the caller survives;
// the text goes to standard error as "FATAL Error: <message>" too.
void showFatalError(const char* message);

// Runs `body`; a failure of the system's four kinds (Vantor::Errors::Fatal,
// CCorbelException, CBrindleException, CCoreException, caught in that order) is handed
// to `report` with its message and swallowed. Returns whether `body` succeeded.
bool runReportingFailures(const std::function<void()>& body, void (*report)(const char*));
