#pragma once

// What a provider sign-in answers its caller, the session store's sign-in attempt: whether the
// person is signed in at the identity service, and what the window says about it. The service
// never writes the session's state or message itself.

#include <optional>
#include <string>

enum class SignInProvider { apple, google };

struct SignInOutcome {
    enum class Result {
        signedIn,    // the identity service holds the person: the account check comes next
        canceled,    // the person cancelled (or the attempt was cancelled): nothing to say
        failed,      // the sign-in failed; message says so, when the screen is to show it
        notStarted,  // refused (an attempt already runs, no window, no identity client)
    };
    Result result = Result::notStarted;
    // The sign-in screen's message, localised; nothing leaves the screen as it is.
    std::optional<std::string> message;
    // One line about the sign-in itself, localised (it will not be remembered on this computer).
    std::optional<std::string> notice;

    bool operator==(const SignInOutcome&) const = default;
};
