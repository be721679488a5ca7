#pragma once

// Qt's own warnings and debug lines (a network or OAuth module may name an address that
// carries a token) pass through the application's console, so a registered secret is masked
// in them as in every other line.
namespace QtMessages {

// Installs the handler for the rest of the process.
void routeThroughConsole();

}  // namespace QtMessages
