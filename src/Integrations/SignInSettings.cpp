/*
 * Builds the process-wide sign-in configuration by laying environment variables over values fixed
 * at build time. Plain strings pass through unchecked, while an address from the environment must
 * pass the endpoint check before it replaces its built-in counterpart. The first request for the
 * settings resolves them all together, and later requests get the same object.
 */
#include "Integrations/SignInSettings.hpp"

#include "Foundation/Console.hpp"
#include "Integrations/IntegrationSupport.hpp"

#ifndef TAVLIO_IDENTITY_API_KEY
// A definition given by the build wins; this default only keeps the file compiling without one.
#define TAVLIO_IDENTITY_API_KEY ""
#endif
#ifndef TAVLIO_IDENTITY_URL
#define TAVLIO_IDENTITY_URL ""
#endif
#ifndef TAVLIO_IDENTITY_TOKEN_URL
#define TAVLIO_IDENTITY_TOKEN_URL ""
#endif
#ifndef TAVLIO_GOOGLE_CLIENT_ID
#define TAVLIO_GOOGLE_CLIENT_ID ""
#endif
#ifndef TAVLIO_GOOGLE_CLIENT_SECRET
#define TAVLIO_GOOGLE_CLIENT_SECRET ""
#endif
#ifndef TAVLIO_GOOGLE_AUTHORIZE_URL
#define TAVLIO_GOOGLE_AUTHORIZE_URL ""
#endif
#ifndef TAVLIO_GOOGLE_TOKEN_URL
#define TAVLIO_GOOGLE_TOKEN_URL ""
#endif
#ifndef TAVLIO_APPLE_AUTHORIZE_URL
#define TAVLIO_APPLE_AUTHORIZE_URL ""
#endif
#ifndef TAVLIO_APPLE_CALLBACK_URL
#define TAVLIO_APPLE_CALLBACK_URL ""
#endif

namespace Integrations {

namespace {

QString text(const char* name, const char* compiledIn) {
    return QString::fromStdString(environmentValue(name).value_or(compiledIn));
}

// An address setting: the override when it is a safe address, else the compiled-in one.
QUrl address(const char* name, const char* compiledIn) {
    const QUrl fallback(QString::fromUtf8(compiledIn), QUrl::StrictMode);
    const auto value = environmentValue(name);
    if (!value) return fallback;
    // A variable that is present but empty clears the address instead of falling back, so an
    // override can switch off a compiled-in endpoint without a console line.
    if (value->empty()) return QUrl();
    // Strict parsing makes a malformed override an invalid URL, where Qt's default tolerant mode
    // would try to repair it.
    const QUrl url(QString::fromStdString(*value), QUrl::StrictMode);
    if (isAllowedEndpoint(url)) return url;
    Console::print(std::string("Ignoring ") + name + ": only https, or http to a loopback host, is accepted");
    return fallback;
}

}  // namespace

const SignInSettings& signInSettings() {
    // Initialised on the first call, even with several threads calling at once; environment
    // changes after that have no effect.
    static const SignInSettings settings = [] {
        SignInSettings s;
        s.identityApiKey = text("TAVLIO_IDENTITY_API_KEY", TAVLIO_IDENTITY_API_KEY);
        s.identityUrl = address("TAVLIO_IDENTITY_URL", TAVLIO_IDENTITY_URL);
        s.identityTokenUrl = address("TAVLIO_IDENTITY_TOKEN_URL", TAVLIO_IDENTITY_TOKEN_URL);
        s.googleClientId = text("TAVLIO_GOOGLE_CLIENT_ID", TAVLIO_GOOGLE_CLIENT_ID);
        s.googleClientSecret = text("TAVLIO_GOOGLE_CLIENT_SECRET", TAVLIO_GOOGLE_CLIENT_SECRET);
        s.googleAuthorizeUrl = address("TAVLIO_GOOGLE_AUTHORIZE_URL", TAVLIO_GOOGLE_AUTHORIZE_URL);
        s.googleTokenUrl = address("TAVLIO_GOOGLE_TOKEN_URL", TAVLIO_GOOGLE_TOKEN_URL);
        s.appleAuthorizeUrl = address("TAVLIO_APPLE_AUTHORIZE_URL", TAVLIO_APPLE_AUTHORIZE_URL);
        s.appleCallbackUrl = address("TAVLIO_APPLE_CALLBACK_URL", TAVLIO_APPLE_CALLBACK_URL);
        return s;
    }();
    return settings;
}

}  // namespace Integrations
