/*
 * Recognises redirect links to a tutor's page and keeps the first one in the user defaults. A link
 * passes through host, path and slug checks in handle(), and only a slug found in the fixed table
 * can reach the store. The stored slug marks that attribution has happened, and
 * identifyProperties() later turns the stored pair into person properties.
 */
#include "Tracking/CustomProductPageAttribution.hpp"

#include <QStringList>

#include "Config/Constants.hpp"
#include "Config/UserDefaults.hpp"
#include "Tracking/TrackTemplate.hpp"

CustomProductPageAttribution& CustomProductPageAttribution::shared() {
    static CustomProductPageAttribution instance(
        UserDefaults::standard(), QUrl(QString::fromStdString(Constants::websiteUrl())).host().toStdString());
    return instance;
}

// The store is held by reference, so it must outlive this object.
CustomProductPageAttribution::CustomProductPageAttribution(UserDefaults& store, std::string webDomain)
    : store_(store), webDomain_(std::move(webDomain)) {}

const std::map<std::string, std::string>& CustomProductPageAttribution::tutorIdsBySlug() {
    static const std::map<std::string, std::string> table{
        {"orvek", "5b1e7c42-9a3d-4f68-b2e0-7d4c19a8f305"},
        {"zelna", "c84a2f19-3e67-4b0d-9f51-26e8d7b4a9c1"},
    };
    return table;
}

bool CustomProductPageAttribution::handle(const QUrl& url) {
    // An empty web domain is refused separately because every string ends with the empty string.
    const std::string host = url.host(QUrl::FullyEncoded).toStdString();
    if (host.empty() || webDomain_.empty() || !host.ends_with(webDomain_)) return false;

    // Empty parts are skipped, so "//redirects/Orvek/" gives "redirects" and "Orvek", and the slug
    // becomes "orvek". Only the slug ignores case; components after it are ignored.
    QStringList components = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.size() < 2 || components[0] != QLatin1String("redirects")) return false;
    const std::string slug = components[1].toLower().toStdString();
    const auto found = tutorIdsBySlug().find(slug);
    if (found == tutorIdsBySlug().end()) return false;

    // Slug and id are written together, so the pair comes from one link. Later known links return
    // true but change nothing and raise no event.
    if (!store_.string(UserDefaultsKey::customProductPageSlug)) {
        store_.set(UserDefaultsKey::customProductPageSlug, slug);
        store_.set(UserDefaultsKey::customProductPageId, found->second);
        Track::shared().track(Track::TrackObject::application, "custom_product_page_opened",
                              {{"cpp_slug", JSONValue(slug)}, {"cpp_id", JSONValue(found->second)}});
    }
    return true;
}

std::optional<std::string> CustomProductPageAttribution::storedSlug() const {
    return store_.string(UserDefaultsKey::customProductPageSlug);
}

std::optional<std::string> CustomProductPageAttribution::storedTutorId() const {
    return store_.string(UserDefaultsKey::customProductPageId);
}

JSONValue::Object CustomProductPageAttribution::identifyProperties() const {
    JSONValue::Object properties;
    if (auto slug = storedSlug()) properties.emplace("cpp_slug", *slug);
    if (auto id = storedTutorId()) properties.emplace("cpp_id", *id);
    return properties;
}
