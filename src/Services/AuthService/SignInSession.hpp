#pragma once

// What the sign-in flows need of the session store: after a successful sign-in they await
// its account check, and a failed sign-in leaves its message there for the sign-in screen.
// The session store implements this and installs itself; until one is installed a sign-in
// checks nothing and its message goes nowhere.

#include <optional>
#include <string>

#include <qcoro6/qcoro/qcorotask.h>

class SignInSession {
public:
    virtual ~SignInSession() = default;
    // Fetches the account snapshot and moves the session to its next state; never fails.
    virtual QCoro::Task<void> check() = 0;
    // The message the sign-in screen shows; nothing clears it.
    virtual void setErrorMessage(std::optional<std::string> message) = 0;

    // The session store of this process, or nothing.
    static SignInSession* installed();
    static void install(SignInSession* session);
};
