/*
 * Keeps each preference record in a file of its own and falls back to older user-defaults keys
 * when no record loads. Loading runs through url() and read() to the header's decoder, which calls
 * setAside() on a file it cannot decode; saving runs through the encoder to write(). Once a save
 * has succeeded, the file's record wins as a whole and the older keys are not consulted while it
 * stays readable.
 */
#include "Config/PreferenceFileStore.hpp"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "Config/AtomicFile.hpp"
#include "Foundation/Console.hpp"

// Qt builds this path from the organization and application names, so they must be set before the
// call.
PreferenceFileStore PreferenceFileStore::standard() {
    return PreferenceFileStore(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

std::optional<QString> PreferenceFileStore::url(std::string_view key) const {
    if (directory_.isEmpty()) return std::nullopt;
    // The length 3 is given because the set ends in a NUL, at which a plain literal would be cut
    // short.
    if (key.empty() || key == "." || key == ".." ||
        key.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    return QDir(directory_).filePath(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

std::optional<QByteArray> PreferenceFileStore::read(std::string_view key) const {
    auto path = url(key);
    if (!path) return std::nullopt;
    QFile file(*path);
    // A missing file is the normal first run, so it returns without the message and the move that
    // setAside() brings.
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(key, "it cannot be read: " + file.errorString().toStdString());
        return std::nullopt;
    }
    // An empty file gives empty bytes, not nullopt, so it goes on to the decoder instead of
    // counting as missing.
    return file.readAll();
}

void PreferenceFileStore::write(std::string_view key, const QByteArray& bytes) const {
    auto path = url(key);
    if (!path) return;
    QString error;
    if (!AtomicFile::write(*path, bytes, &error))
        Console::print("⚠️ Preferences: could not save " + path->toStdString() + ": " + error.toStdString());
}

void PreferenceFileStore::setAside(std::string_view key, const std::string& reason) const {
    auto path = url(key);
    if (!path) return;
    // The move comes before the message, which names the copy only if one was kept.
    const bool kept = AtomicFile::setAside(*path);
    Console::print("⚠️ Preferences: " + path->toStdString() + " is not usable (" + reason +
                   "); using the defaults" +
                   (kept ? ", the old file is kept as " + path->toStdString() + ".corrupted" : std::string()));
}

namespace {

// A stored value taken as an integer: a whole number, stored as an integer or a double.
std::optional<std::int64_t> storedInteger(const UserDefaults& defaults, UserDefaultsKey key) {
    auto value = defaults.object(key);
    if (!value) return std::nullopt;
    // Tried before the double, which cannot hold every integer above 2^53 exactly.
    if (auto integer = value->get<std::int64_t>()) return *integer;
    // 2.0 gives 2, while 2.5, NaN and infinity give nothing. The bound lies just below 2^63 (about
    // 9.22e18), past which the cast would be undefined.
    if (auto number = value->get<double>();
        number && std::isfinite(*number) && std::trunc(*number) == *number && std::fabs(*number) < 9.2e18)
        return static_cast<std::int64_t>(*number);
    return std::nullopt;
}

}  // namespace

LessonPreferences loadLessonPreferences(const PreferenceFileStore& store, const UserDefaults& defaults) {
    if (auto stored = store.load<LessonPreferences>(PreferenceKeys::lesson)) return *stored;
    LessonPreferences preferences;
    // A number that matches no mode leaves the record's default in place.
    if (auto raw = storedInteger(defaults, UserDefaultsKey::captionToggleMode))
        if (auto mode = codec::enumFromRawValue<CaptionToggleMode>(*raw)) preferences.captionToggleMode = *mode;
    // 0, which an absent key also gives, keeps the default rate.
    if (double speed = defaults.number(UserDefaultsKey::lessonListeningSpeed).value_or(0); speed != 0)
        preferences.startingListeningSpeed = speed;
    // An absent key sets false whatever the record's own default is, unlike the mode and the
    // speed, which keep theirs.
    preferences.largeInputCaptions = defaults.boolean(UserDefaultsKey::prefersLargeInputCaptions).value_or(false);
    preferences.resumesPlaybackAfterWordLookup =
        defaults.boolean(UserDefaultsKey::resumesPlaybackAfterWordLookup).value_or(false);
    return preferences;
}

ShadowingPreferences loadShadowingPreferences(const PreferenceFileStore& store, const UserDefaults& defaults) {
    if (auto stored = store.load<ShadowingPreferences>(PreferenceKeys::shadowing)) return *stored;
    ShadowingPreferences preferences;
    if (double speed = defaults.number(UserDefaultsKey::lessonShadowingSpeed).value_or(0); speed != 0)
        preferences.startingSpeed = speed;
    return preferences;
}

void saveLessonPreferences(const LessonPreferences& preferences, const PreferenceFileStore& store) {
    store.save(preferences, PreferenceKeys::lesson);
}

void saveShadowingPreferences(const ShadowingPreferences& preferences, const PreferenceFileStore& store) {
    store.save(preferences, PreferenceKeys::shadowing);
}

void modifyLessonPreferences(const std::function<void(LessonPreferences&)>& change, const PreferenceFileStore& store,
                             const UserDefaults& defaults) {
    // Without a usable file this holds the older keys' values, so the first change writes them to
    // the file along with the changed field.
    LessonPreferences preferences = loadLessonPreferences(store, defaults);
    // If change throws, the save below is not reached and nothing is written.
    change(preferences);
    saveLessonPreferences(preferences, store);
}

void modifyShadowingPreferences(const std::function<void(ShadowingPreferences&)>& change,
                                const PreferenceFileStore& store, const UserDefaults& defaults) {
    // The whole record is loaded because the save replaces the whole file: fields that change
    // leaves alone must be carried over.
    ShadowingPreferences preferences = loadShadowingPreferences(store, defaults);
    change(preferences);
    saveShadowingPreferences(preferences, store);
}
