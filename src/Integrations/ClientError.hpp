#pragma once

// The error of a hosted-service client (the identity service, the Google sign-in, the web
// sign-in session, the secret store), shaped like the platform's error objects that failure
// reports read: besides domain, code and description it may say why it failed, what would
// help, which address failed and which lower error caused it.

#include <memory>
#include <optional>
#include <string>

#include <QUrl>

#include "Foundation/Error.hpp"

class ClientError : public Error {
public:
    using Error::Error;

    std::optional<std::string> failureReason;
    std::optional<std::string> recoverySuggestion;
    // Scheme, host and path only: a query may carry a key or a token.
    std::optional<QUrl> failingUrl;
    // The lower error this one wraps (a transfer failure under a sign-in failure).
    std::shared_ptr<const Error> underlying;

    // The address an error may name: the query, fragment and user information left out.
    static QUrl withoutSecrets(const QUrl& url);

    // The lower error of a sign-in that could not open a web browser, and the test for it.
    static constexpr const char* browserErrorDomain = "BrowserErrorDomain";
    static std::shared_ptr<const Error> noBrowser();
    bool isNoBrowser() const { return underlying && underlying->domain() == browserErrorDomain; }
};
