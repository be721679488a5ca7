#pragma once

// The application pointed at the demo double, as the window tests reach it: the demo at 100
// lessons, an account check that answers every valid token of the double's identity service,
// and the sign-in settings that send the app to that identity service.

#include <QList>
#include <QPair>
#include <QString>

#include "API/APIClient.hpp"
#include "Mac/Session/SessionWorld.hpp"
#include "service/DemoData.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"

namespace window_tests {

// The app's service requests and sign-in go to the double (build settings overridden by the
// environment, as a deployment would set them).
inline void pointTheAppAt(ServiceDouble& service, IdentityDouble& identity) {
    const QList<QPair<const char*, QString>> settings = {
        {"TAVLIO_IDENTITY_API_KEY", identity.apiKey()},
        {"TAVLIO_IDENTITY_URL", identity.accountsUrl().toString()},
        {"TAVLIO_IDENTITY_TOKEN_URL", identity.tokenUrl().toString()},
        {"TAVLIO_GOOGLE_CLIENT_ID", identity.googleClientId},
        {"TAVLIO_GOOGLE_AUTHORIZE_URL", identity.googleAuthorizeUrl().toString()},
        {"TAVLIO_GOOGLE_TOKEN_URL", identity.googleTokenUrl().toString()},
        {"TAVLIO_APPLE_AUTHORIZE_URL", identity.appleAuthorizeUrl().toString()},
        {"TAVLIO_APPLE_CALLBACK_URL", identity.appleCallbackUrl().toString()}};
    for (const auto& [name, value] : settings) qputenv(name, value.toUtf8());
    APIClient::setShouldUseLocalServer(true);
    APIClient::setLocalServerUrl(service.baseUrl().toString());
}

// False when the demo data could not be installed.
inline bool serveTheDemo(ServiceDouble& service, IdentityDouble& identity) {
    if (!DemoData::install(service, QStringLiteral(TAVLIO_SMALL_FIXTURES_DIR))) return false;
    service.setHandler("GET", "/account", [&identity](const ServiceDouble::Request& request) {
        const QByteArray bearer = request.header("Authorization");
        const bool valid = bearer.startsWith("Bearer ") && identity.isValidIdToken(QString::fromUtf8(bearer.mid(7)));
        return valid ? ServiceDouble::Response::json(SessionWorld::accountBody())
                     : ServiceDouble::Response::json(R"({"message":"Unauthorized"})", 401);
    });
    pointTheAppAt(service, identity);
    return true;
}

}  // namespace window_tests
