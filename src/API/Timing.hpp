#pragma once

// The moments of a request and of what the app makes of its answer (sent, first byte, last
// byte, decoded, applied), as debug lines of the category "tavlio.timing". Off unless a
// logging rule turns it on ("tavlio.timing.debug=true"); the launch benchmark times them.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(tavlioTiming)
