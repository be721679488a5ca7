#pragma once

// Attribution of custom product pages: a redirect link "https://<web domain>/redirects/<slug>"
// names a tutor's page. The first one the user came through is remembered (slug and tutor id,
// in the standard user defaults), raises one analytics event, and travels with every later
// identification as set-once person properties.

#include <map>
#include <optional>
#include <string>

#include <QUrl>

#include "Foundation/JSONValue.hpp"

class UserDefaults;

class CustomProductPageAttribution {
public:
    static CustomProductPageAttribution& shared();

    // Over a given store and web domain (tests); the shared instance uses the standard user
    // defaults and the host of Constants::websiteUrl().
    CustomProductPageAttribution(UserDefaults& store, std::string webDomain);

    // Slug to tutor id.
    static const std::map<std::string, std::string>& tutorIdsBySlug();

    // True when url is a redirect link whose slug is known (first touch or not); main thread.
    bool handle(const QUrl& url);

    std::optional<std::string> storedSlug() const;
    std::optional<std::string> storedTutorId() const;
    // "cpp_slug" and "cpp_id" where stored; empty when neither is.
    JSONValue::Object identifyProperties() const;

private:
    UserDefaults& store_;
    std::string webDomain_;
};
