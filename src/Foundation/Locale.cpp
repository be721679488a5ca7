/*
 * Keeps two process-wide lists of language identifiers behind one mutex; setters replace a whole
 * list and getters copy it out under the lock, so callers never hold a reference into shared
 * state.
 */
#include "Foundation/Locale.hpp"

#include <mutex>

namespace {

struct Settings {
    std::mutex mutex;
    std::vector<std::string> localizations{"en"};
    std::vector<std::string> languages{"en"};
};

Settings& settings() {
    // Built on first use, so a call made during another static's initialisation still finds the
    // defaults in place.
    static Settings shared;
    return shared;
}

}  // namespace

void Locale::setPreferredLocalizations(std::vector<std::string> identifiers) {
    std::scoped_lock lock(settings().mutex);
    settings().localizations = std::move(identifiers);
}

std::vector<std::string> Locale::preferredLocalizations() {
    std::scoped_lock lock(settings().mutex);
    return settings().localizations;
}

void Locale::setPreferredLanguages(std::vector<std::string> identifiers) {
    std::scoped_lock lock(settings().mutex);
    settings().languages = std::move(identifiers);
}

std::vector<std::string> Locale::preferredLanguages() {
    std::scoped_lock lock(settings().mutex);
    return settings().languages;
}
