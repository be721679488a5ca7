/*
 * Supplies the application's fixed names, addresses and identifiers, along with a few values
 * worked out at run time. Most accessors keep their value in a function-local static, made on the
 * first call and returned by reference for the rest of the process; because of that, one accessor
 * can build on another without depending on initialisation order between source files. The
 * environment-selected ones return a fresh string each time instead. Page addresses combine the
 * website address with the interface language's path prefix, and the device identifier comes from
 * the user defaults, which are written when none is stored yet.
 */
#include "Config/Constants.hpp"

#include <cctype>

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

#include "Config/BuildInfo.hpp"
#include "Config/ServiceSettings.hpp"
#include "Config/UserDefaults.hpp"
#include "Models/Users/Language.hpp"

// These compare the first character with the terminator, so an empty build setting stops
// compilation instead of yielding an application without a name or identifier.
static_assert(BuildInfo::bundleIdentifier[0] != '\0', "the bundle needs an identifier (TAVLIO_BUNDLE_IDENTIFIER)");
static_assert(BuildInfo::displayName[0] != '\0', "the bundle needs a display name (TAVLIO_DISPLAY_NAME)");
static_assert(BuildInfo::bundleName[0] != '\0', "the bundle needs a name (TAVLIO_BUNDLE_NAME)");

namespace {

constexpr std::string_view kDeviceIdKey = "macDeviceId";

std::string translated(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

QUrl pageUrl(std::string_view path) {
    return QUrl(QString::fromStdString(Constants::websiteUrl() + Constants::localePathPrefix() + std::string(path)));
}

}  // namespace

namespace Constants {

std::string analyticsApiKey() { return analyticsApiKey(Process::env()); }
std::string analyticsApiKey(Process::Env env) {
    // Only prod selects the production value; any other environment gets the development one. The
    // two selectors below follow the same rule.
    return env == Process::Env::prod ? ServiceSettings::analyticsApiKeyProd : ServiceSettings::analyticsApiKeyDev;
}
std::string environmentServiceId() { return environmentServiceId(Process::env()); }
std::string environmentServiceId(Process::Env env) {
    return env == Process::Env::prod ? ServiceSettings::environmentServiceIdProd
                                     : ServiceSettings::environmentServiceIdDev;
}
std::string voiceServiceUrl() { return voiceServiceUrl(Process::env()); }
std::string voiceServiceUrl(Process::Env env) {
    return env == Process::Env::prod ? ServiceSettings::voiceServiceUrlProd : ServiceSettings::voiceServiceUrlDev;
}

const std::string& appGroupId() {
    static const std::string value = ServiceSettings::appGroupId;
    return value;
}
const std::string& crashReportingDsn() {
    static const std::string value = ServiceSettings::crashReportingDsn;
    return value;
}
const std::string& authCallbackIdentifier() {
    static const std::string value = ServiceSettings::authCallbackIdentifier;
    return value;
}
const std::string& socialAppId() {
    static const std::string value = ServiceSettings::socialAppId;
    return value;
}
const std::string& appStoreId() {
    static const std::string value = ServiceSettings::appStoreId;
    return value;
}

const std::string& bundleIdentifier() {
    static const std::string value = BuildInfo::bundleIdentifier;
    return value;
}
const std::string& appDisplayName() {
    static const std::string value = BuildInfo::displayName;
    return value;
}
const std::string& bundleName() {
    static const std::string value = BuildInfo::bundleName;
    return value;
}
const std::string& localizedAppName() {
    static const std::string value = [] {
        std::string text = translated("Global", "APP_NAME_LOCALIZED");
        // Qt's translate hands back the source text when it finds no translation, so getting the
        // key itself back means the table has no entry. The outcome is kept, so translations have
        // to be installed before the first call.
        return text == "APP_NAME_LOCALIZED" ? appDisplayName() : text;
    }();
    return value;
}

// Reads up to three runs of digits separated by single dots and stops at the first character that
// fits neither. "6.1.0-18-amd64" gives 6, 1, 0 and stops at the dash; "12" gives 12, 0, 0; a text
// that does not start with a digit gives all zeros.
OperatingSystemVersion parseOperatingSystemVersion(std::string_view text) {
    int numbers[3] = {0, 0, 0};
    std::size_t index = 0;
    std::size_t position = 0;
    while (index < 3 && position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
        int number = 0;
        while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
            // Keeps number within int: a digit is added only below 100000000, so the largest
            // possible result is 999999999. Further digits are still consumed but dropped, which
            // leaves position at the end of the run.
            if (number < 100000000) number = number * 10 + (text[position] - '0');
            ++position;
        }
        numbers[index++] = number;
        // A dot moves on to the next number. Anything else ends the parse, so digits after a dash
        // or a space are not taken for a version part.
        if (position < text.size() && text[position] == '.') ++position;
        else break;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

const OperatingSystemVersion& osVersion() {
    static const OperatingSystemVersion value = [] {
        auto version = parseOperatingSystemVersion(QSysInfo::productVersion().toStdString());
        // All zeros means the product version had no leading number, as when Qt reports "unknown";
        // the kernel's version then stands in.
        if (version == OperatingSystemVersion{})
            version = parseOperatingSystemVersion(QSysInfo::kernelVersion().toStdString());
        return version;
    }();
    return value;
}

const std::string& websiteUrl() {
    static const std::string value = "https://www.tavlio.app";
    return value;
}
const std::string& makerWebsiteUrl() {
    static const std::string value = "https://www.tavliolabs.com";
    return value;
}
const QUrl& websiteLink() {
    static const QUrl value(QString::fromStdString(websiteUrl()));
    return value;
}
const QUrl& makerWebsiteLink() {
    static const QUrl value(QString::fromStdString(makerWebsiteUrl()));
    return value;
}
const QUrl& mailtoUrl() {
    static const QUrl value("mailto://");
    return value;
}
const QUrl& gmailUrl() {
    static const QUrl value("googlegmail://");
    return value;
}
const QUrl& appStoreUrl() {
    // The store identifier follows "id" directly, with no separator.
    static const QUrl value(QString::fromStdString("https://apps.apple.com/app/id" + appStoreId()));
    return value;
}
const QUrl& youtubeVideosUrl() {
    static const QUrl value = pageUrl("/youtube-videos");
    return value;
}
const QUrl& privacyUrl() {
    static const QUrl value = pageUrl("/privacy");
    return value;
}
const QUrl& termsUrl() {
    static const QUrl value = pageUrl("/terms");
    return value;
}
const std::string& supportEmail() {
    static const std::string value = "support@tavlio.app";
    return value;
}
const QUrl& suggestCategoryUrl() {
    static const QUrl value("https://forms.tavlio.app/suggest-category");
    return value;
}
const QUrl& notesPageUrl() {
    static const QUrl value(
        "https://tavliolabs.notion.site/Tavlio-Release-Notes-8c1d2e3f4a5b46c7d8e9f0a1b2c3d4e5?pvs=4");
    return value;
}
const std::string& instagramHandle() {
    static const std::string value = "tavlio.app";
    return value;
}
const QUrl& instagramUrl() {
    static const QUrl value(QString::fromStdString("instagram.com/" + instagramHandle()));
    return value;
}
const std::string& redditPath() {
    static const std::string value = "r/tavlio";
    return value;
}
const QUrl& redditUrl() {
    static const QUrl value(QString::fromStdString("https://www.reddit.com/" + redditPath()));
    return value;
}

const std::string& studyClubChatName() {
    // The source text doubles as the fallback: without a translation the English words are shown.
    static const std::string value = translated("Localizable", "study club chat");
    return value;
}
const std::string& studyClubName() {
    static const std::string value = translated("Localizable", "Study Club");
    return value;
}
const std::vector<std::string>& reactionEmojis() {
    // Each entry is a whole string, not one code point: the star is followed by the variation
    // selector U+FE0F, so compare and store entries as strings.
    static const std::vector<std::string> value{
        "\U0001F44F", "\U0001F64C", "\U0001FAF6", "\U0001FAE1", "\U0001F9E0",   "\U0001F4AF",
        "\U0001F4C8", "\U0001F3AF", "\u2705",     "\U0001F49A", "\u2B50\uFE0F", "\U0001F525",
    };
    return value;
}

std::string deviceId(UserDefaults& store) {
    // A stored text is returned as it is, whatever its form, so an installation keeps its
    // identifier from run to run. Changing the key would give existing installations a new one.
    if (auto stored = store.string(kDeviceIdKey)) return *stored;
    std::string created = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    // Stored before it is returned, so that a later call on the same store finds this identifier
    // and does not make another.
    store.set(kDeviceIdKey, created);
    return created;
}

const std::string& macDeviceId() {
    // Read and, on a first run, created inside the one-time initialisation: two threads can
    // never make two identifiers in one process.
    static const std::string value = deviceId(UserDefaults::standard());
    return value;
}

std::string localePathPrefix() { return localePathPrefix(Language::appLanguage()); }

std::string localePathPrefix(const Language& language) {
    // Korean pages sit at the site's root, so the prefix is empty and a path can be appended
    // directly in both cases: "" + "/terms" or "/en" + "/terms".
    if (language.kind() == Language::Case::korean) return {};
    return "/" + language.code();
}

}  // namespace Constants
