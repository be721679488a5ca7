#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <QUrl>

#include "Config/Process.hpp"

class Language;
class UserDefaults;

// The application's compiled-in configuration. Members that depend on the backend environment
// select by Process::env() on every read; the others are made once, on first use, and never
// change afterwards (even when their input, such as the locale or a stored default, does).
// Keys and identifiers of outside services come from the build's settings (cmake/Settings.cmake).
namespace Constants {

// Environment-selected, on every read; the overloads taking an environment serve a caller that
// already has one.
std::string analyticsApiKey();
std::string analyticsApiKey(Process::Env env);
std::string environmentServiceId();
std::string environmentServiceId(Process::Env env);
std::string voiceServiceUrl();
std::string voiceServiceUrl(Process::Env env);

// Service and store identifiers.
const std::string& appGroupId();
const std::string& crashReportingDsn();
const std::string& authCallbackIdentifier();
const std::string& socialAppId();
const std::string& appStoreId();

// Values of the bundle.
const std::string& bundleIdentifier();
const std::string& appDisplayName();
const std::string& bundleName();
// "APP_NAME_LOCALIZED" of the "Global" table in the current locale; the display name when the
// table has no translation.
const std::string& localizedAppName();

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
};
const OperatingSystemVersion& osVersion();
// The leading numbers of a dotted version text ("12", "6.1.0-18-amd64"); zeros where missing.
OperatingSystemVersion parseOperatingSystemVersion(std::string_view text);

// Web, mail and social addresses.
const std::string& websiteUrl();
const std::string& makerWebsiteUrl();
const QUrl& websiteLink();
const QUrl& makerWebsiteLink();
const QUrl& mailtoUrl();
const QUrl& gmailUrl();
const QUrl& appStoreUrl();
const QUrl& youtubeVideosUrl();
const QUrl& privacyUrl();
const QUrl& termsUrl();
const std::string& supportEmail();
const QUrl& suggestCategoryUrl();
const QUrl& notesPageUrl();
const std::string& instagramHandle();
const QUrl& instagramUrl();
const std::string& redditPath();
const QUrl& redditUrl();

// Texts and lists.
const std::string& studyClubChatName();
const std::string& studyClubName();
const std::vector<std::string>& reactionEmojis();
inline constexpr std::string_view splashName = "splash";
inline constexpr std::string_view emptyText = "";

// The identifier of this installation: read from the standard user defaults under
// "macDeviceId", created and stored there on the first run. Once per process.
const std::string& macDeviceId();
// The same rule over a given store: the stored text, else a new upper-case UUID stored there.
std::string deviceId(UserDefaults& store);

// "" for a Korean interface, else "/" and the interface language's short code ("/en", "/jp").
// Computed on every call.
std::string localePathPrefix();
std::string localePathPrefix(const Language& language);

}  // namespace Constants

// Layout measures of the home screen, in order; nothing reads them yet.
namespace HomeLayout {
inline constexpr std::array<double, 5> measures{60, 18, 25, 60, 40};
}  // namespace HomeLayout
