/*
 * Keeps one JSON value per configuration key, starting from compiled-in defaults and replaced when
 * a fetch succeeds. configureRemoteConfig() starts the fetch, and its completion activates the
 * client, copies the values into the store and then notifies listeners. The Constants functions
 * look up the store on each call, so they return new values without being told. A missing or
 * wrongly typed entry falls back to the default, which is why each default must have the type its
 * reader expects.
 */
#include "Tracking/RemoteConfigKeys.hpp"

#include "Foundation/Console.hpp"
#include "Integrations/RemoteConfig.hpp"
#include "Platform/Notifications.hpp"

namespace {

using Key = RemoteConfigKeys;

JSONValue stringList(std::initializer_list<const char*> items) {
    JSONValue::Array out;
    for (const char* item : items) out.emplace_back(item);
    return JSONValue(std::move(out));
}

std::map<Key, JSONValue> defaults() {
    std::map<Key, JSONValue> values;
    // Walks all enum cases, so a newly added key gets an entry without a change here.
    for (Key key : codec::allCases<Key>()) values.emplace(key, RemoteConfigStore::defaultValue(key));
    return values;
}

std::map<Key, JSONValue>& store() {
    // Built on first use, so reads work before any fetch has started.
    static std::map<Key, JSONValue> values = defaults();
    return values;
}

// The pointer refers into the store: activation can change the value behind it, and erasing the
// key invalidates it. Callers use it at once and do not keep it.
const JSONValue* entry(Key key) {
    auto it = store().find(key);
    return it == store().end() ? nullptr : &it->second;
}

std::string readString(Key key) {
    if (const JSONValue* value = entry(key); value && value->isString()) return value->asString();
    return RemoteConfigStore::defaultValue(key).asString();
}

// No conversion takes place: a stored number 1 is not a Boolean and reads as the default.
bool readBool(Key key) {
    if (const JSONValue* value = entry(key); value && value->isBool()) return value->asBool();
    return RemoteConfigStore::defaultValue(key).asBool();
}

// A whole number that fits; a fraction or anything else reads the default.
std::int64_t readInteger(Key key) {
    if (const JSONValue* value = entry(key))
        if (auto integer = value->asInt64()) return *integer;
    // Dereferenced without a check, so a key read through here must have a whole-number default,
    // as minimumAge has with 13.
    return *RemoteConfigStore::defaultValue(key).asInt64();
}

// Expects an array of text only; readStringList() ensures this with isStringList() before passing
// a stored value.
std::vector<std::string> strings(const JSONValue& list) {
    std::vector<std::string> out;
    for (const auto& element : list.asArray()) out.push_back(element.asString());
    return out;
}

// One element that is not text rejects the whole list: ["english", 5] makes readStringList()
// return the default. An empty array passes, so a remotely delivered empty list stays empty and
// does not bring back the default.
bool isStringList(const JSONValue* value) {
    if (!value || !value->isArray()) return false;
    for (const auto& element : value->asArray())
        if (!element.isString()) return false;
    return true;
}

std::vector<std::string> readStringList(Key key) {
    const JSONValue* value = entry(key);
    return strings(isStringList(value) ? *value : RemoteConfigStore::defaultValue(key));
}

// Unlike isStringList(), this drops only the entries that match no level and keeps the rest in
// order, duplicates included. A list of unknown names therefore gives an empty result, not the
// default levels.
std::vector<LanguageLevel> levels(const std::vector<std::string>& raw) {
    std::vector<LanguageLevel> out;
    for (const auto& text : raw)
        if (auto level = codec::enumFromRawValue<LanguageLevel>(text)) out.push_back(*level);
    return out;
}

std::vector<Language> languages(const std::vector<std::string>& raw) {
    std::vector<Language> out;
    for (const auto& text : raw)
        if (auto language = Language::fromRawValue(text)) out.push_back(*language);
    return out;
}

}  // namespace

namespace RemoteConfigStore {

// The type chosen here does two jobs: activate() uses it to decide how the remote value is read,
// and the typed readers rely on it when they fall back. There is no default label, so compilers
// can warn about a key left out; the null after the switch covers values outside the enum.
JSONValue defaultValue(Key key) {
    switch (key) {
        case Key::updateAvailableVersion: return JSONValue("0.0.0");
        case Key::updateAvailableFeatures: return JSONValue(JSONValue::Array{});
        case Key::updateMandatoryVersion: return JSONValue("0.0.0");
        case Key::openAIAPIKey: return JSONValue("");
        case Key::isUnderMaintenance: return JSONValue(false);
        case Key::eligibleTargetLanguages: return stringList({"english"});
        case Key::eligibleTargetLanguageLevels: return stringList({"intermediate", "upper_intermediate", "advanced"});
        case Key::allTargetLanguageLevels:
            return stringList({"beginner", "lower_intermediate", "intermediate", "upper_intermediate", "advanced"});
        case Key::minimumAge: return JSONValue(13);
        case Key::eligiblePreferredLanguages: return stringList({"korean"});
        case Key::maxCallMinutesPerWeek: return JSONValue(300);
        case Key::minMessagesToRegisterConversation: return JSONValue(9);
        case Key::simplifyAppForReview: return JSONValue(false);
        case Key::showOnboardingVideoSkipButton: return JSONValue(false);
        case Key::showLessonIntroLocationAndPeople: return JSONValue(false);
        case Key::showLessonCardCompletions: return JSONValue(true);
        case Key::showSectionIntroVideos: return JSONValue(false);
    }
    return JSONValue();
}

const std::map<Key, JSONValue>& values() { return store(); }

// Assigns into the existing map, so references obtained from values() remain valid.
void resetToDefaults() { store() = defaults(); }

void activate(const RemoteConfig& client) {
    auto& values = store();
    for (Key key : codec::allCases<Key>()) {
        // A provider key delivered remotely stays on the service's side.
        if (key == Key::openAIAPIKey) continue;
        const RemoteConfigValue remote = client.configValue(codec::rawValue(key));
        // The current entry's type selects the conversion. For example, isUnderMaintenance starts
        // as false and is read as a Boolean, while maxCallMinutesPerWeek starts as 300 and is read
        // as a number.
        const JSONValue* current = entry(key);
        if (current && current->isString()) {
            values.insert_or_assign(key, JSONValue(remote.stringValue()));
        } else if (current && current->isBool()) {
            values.insert_or_assign(key, JSONValue(remote.boolValue()));
        } else if (current && current->isNumber()) {
            values.insert_or_assign(key, remote.numberValue());
        } else if (auto json = remote.jsonValue()) {
            values.insert_or_assign(key, std::move(*json));
        } else {
            // Erasing makes reads return the default instead of an outdated list: without an
            // entry, eligibleTargetLanguages reads as ["english"].
            values.erase(key);
        }
    }
}

}  // namespace RemoteConfigStore

void configureRemoteConfig() { configureRemoteConfig(RemoteConfig::shared(), Process::env()); }

void configureRemoteConfig(RemoteConfig& client, Process::Env env) {
    // New settings every start-up: outside development the interval is the client's own default.
    RemoteConfigSettings settings;
    if (env == Process::Env::dev) settings.minimumFetchInterval = 0;
    // Applied before the fetch starts, so the interval chosen above governs this very fetch.
    client.setSettings(settings);
    // The callback holds the client by reference, so the client must live until the fetch has
    // completed.
    client.fetchAndActivate([&client](RemoteConfigFetchStatus, std::optional<std::string> error) {
        if (error) {
            Console::print(*error);
            return;
        }
        // The order matters: the client activates the fetched values first, the store copies them
        // next, and the notification comes last so that listeners reading Constants already see
        // the new values.
        client.activate();
        RemoteConfigStore::activate(client);
        NotificationCenter::defaultCenter().post(Notification::Name::remoteConfigDidActivate());
        Console::print("RC configured");
    });
}

namespace Constants {

std::string updateMandatoryVersion() { return readString(Key::updateMandatoryVersion); }
std::string updateAvailableVersion() { return readString(Key::updateAvailableVersion); }

std::vector<Feature> updateAvailableFeatures() {
    std::vector<Feature> features;
    const JSONValue* value = entry(Key::updateAvailableFeatures);
    // An empty result stands in for the default here, as the default is an empty list too.
    if (!value || !value->isArray()) return features;
    for (const auto& element : value->asArray()) {
        try {
            // Thrown only to reach the handler below, so an element that is not an object is
            // printed and left out just like one that fromDictionary() rejects. The try block sits
            // inside the loop so that one bad element does not cost the others.
            if (!element.isObject()) throw std::runtime_error("not a dictionary");
            features.push_back(Feature::fromDictionary(element.asObject()));
        } catch (const std::exception& error) {
            Console::print(std::string("Remote configuration: an update feature was left out (") + error.what() + ")");
        }
    }
    return features;
}

std::string openAIAPIKey() { return {}; }
bool isUnderMaintenance() { return readBool(Key::isUnderMaintenance); }
std::vector<std::string> eligibleTargetLanguageLevelsRaw() { return readStringList(Key::eligibleTargetLanguageLevels); }
// Parses the result of the raw read, so both functions share the same fallback; entries unknown to
// this build appear only in the raw list. The language lists below work the same way.
std::vector<LanguageLevel> eligibleTargetLanguageLevels() { return levels(eligibleTargetLanguageLevelsRaw()); }
std::vector<std::string> allTargetLanguageLevelsRaw() { return readStringList(Key::allTargetLanguageLevels); }
std::vector<LanguageLevel> allTargetLanguageLevels() { return levels(allTargetLanguageLevelsRaw()); }
std::int64_t minimumAge() { return readInteger(Key::minimumAge); }
std::vector<std::string> eligiblePreferredLanguagesRaw() { return readStringList(Key::eligiblePreferredLanguages); }
std::vector<Language> eligiblePreferredLanguages() { return languages(eligiblePreferredLanguagesRaw()); }
std::vector<std::string> eligibleTargetLanguagesRaw() { return readStringList(Key::eligibleTargetLanguages); }
std::vector<Language> eligibleTargetLanguages() { return languages(eligibleTargetLanguagesRaw()); }
std::int64_t minMessagesToRegisterConversation() { return readInteger(Key::minMessagesToRegisterConversation); }
std::int64_t maxCallMinutesPerWeek() { return readInteger(Key::maxCallMinutesPerWeek); }
bool simplifyAppForReview() { return readBool(Key::simplifyAppForReview); }
bool showOnboardingVideoSkipButton() { return readBool(Key::showOnboardingVideoSkipButton); }
bool showLessonIntroLocationAndPeople() { return readBool(Key::showLessonIntroLocationAndPeople); }
bool showLessonCardCompletions() { return readBool(Key::showLessonCardCompletions); }
bool showSectionIntroVideos() { return readBool(Key::showSectionIntroVideos); }

}  // namespace Constants
