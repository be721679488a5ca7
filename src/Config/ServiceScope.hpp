#pragma once

// Which service this run signs in to, as far as what it keeps is concerned. A developer's server
// (--local-server, the demo's local double among them) never shares its sign-in, defaults or
// caches with the hosted service or with another server: its data, config and cache folders
// and its keychain item carry a suffix made from the server's origin. Design-time previews,
// which talk to no service, keep what they write (the sample lessons they saw, their window's
// frame) under a scope of their own, the service's with "-previews" added, which no real run
// reads. The hosted service keeps the names it always had, so an installed app keeps its
// sign-in.

#include <QString>
#include <QUrl>

namespace ServiceScope {

// Empty for the hosted service (no server given); else "-<scheme>-<host>-<port>" of the
// server's origin, lower case, every character but letters, digits and dots as "-", the
// scheme's default port written out: "http://127.0.0.1:8080/x" gives "-http-127.0.0.1-8080".
QString suffixFor(const QUrl& server);

// The suffix this run keeps its things under; empty until enter() is given a server or
// enterPreviews() is called.
QString suffix();

// Enters the scope of server before anything reads a folder or the keychain: the application's
// name, which names its data, config and cache folders, takes the suffix, and so does
// keychainService(). An empty server is the hosted service and changes nothing.
void enter(const QUrl& server);

// Enters the design-time previews' scope within the service's, in the same way and at the same
// moment, after enter(): the suffix takes "-previews" at its end ("-previews" for the hosted
// service, "-http-127.0.0.1-8080-previews" for a developer's server).
void enterPreviews();

// The keychain item's service name: the bundle identifier, with the suffix.
QString keychainService();

}  // namespace ServiceScope
