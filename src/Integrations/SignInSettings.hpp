#pragma once

// Where sign-in goes: the hosted identity service's REST endpoints and API key, Google's OAuth
// endpoints and desktop client, Sign in with Apple's authorisation page and the service's
// callback. Compiled in from the CMake cache (cmake/IntegrationSettings.cmake) and overridden
// at run time by environment variables of the same names.

#include <QString>
#include <QUrl>

namespace Integrations {

struct SignInSettings {
    QString identityApiKey;      // TAVLIO_IDENTITY_API_KEY; empty: nobody can sign in
    QUrl identityUrl;            // TAVLIO_IDENTITY_URL: base of "/accounts:signInWithIdp", "/accounts:update"
    QUrl identityTokenUrl;       // TAVLIO_IDENTITY_TOKEN_URL: the refresh endpoint
    QString googleClientId;      // TAVLIO_GOOGLE_CLIENT_ID
    QString googleClientSecret;  // TAVLIO_GOOGLE_CLIENT_SECRET; empty: none sent
    QUrl googleAuthorizeUrl;     // TAVLIO_GOOGLE_AUTHORIZE_URL
    QUrl googleTokenUrl;         // TAVLIO_GOOGLE_TOKEN_URL
    QUrl appleAuthorizeUrl;      // TAVLIO_APPLE_AUTHORIZE_URL
    QUrl appleCallbackUrl;       // TAVLIO_APPLE_CALLBACK_URL; empty: the API host's callback
};

// Read once per process. An address that is neither https nor http to a loopback host is
// refused with a console line, and the compiled-in value stays.
const SignInSettings& signInSettings();

}  // namespace Integrations
