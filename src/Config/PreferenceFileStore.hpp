#pragma once

// The lesson player's preference files: one small JSON file per record in the app's data
// directory, named by the record's fixed key without extension. The files use the records'
// declared keys as written ("captionToggleMode"), without the service's snake_case conversion.
// While a record's file is missing or unusable its settings come from the older user-defaults
// keys, which are only read, never migrated, written or removed.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QString>

#include "Codec/Wire.hpp"
#include "Config/UserDefaults.hpp"
#include "Models/Users/LessonPreferences.hpp"

class PreferenceFileStore {
public:
    // The store of the application, in QStandardPaths::AppDataLocation; without one (the
    // platform reports none) nothing loads and nothing is saved.
    static PreferenceFileStore standard();
    // A store in the given folder (created on the first save); an empty path is no folder.
    explicit PreferenceFileStore(QString directory) : directory_(std::move(directory)) {}

    // Where the file of a key lives. Nothing without a folder, or for a key that is not one plain
    // file name (empty, ".", "..", or holding a path separator or NUL): keys never reach outside
    // the folder.
    std::optional<QString> url(std::string_view key) const;

    // The record stored under key, or nothing when there is no file. A file that cannot be read
    // or decoded gives nothing too, and is set aside as "<key>.corrupted" so it is neither read
    // again nor lost.
    template <class T>
    std::optional<T> load(std::string_view key) const {
        auto bytes = read(key);
        if (!bytes) return std::nullopt;
        try {
            return decodeDeclared<T>(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        } catch (const std::exception& error) {
            setAside(key, error.what());
            return std::nullopt;
        }
    }

    // Writes the record under key atomically (a reader sees the old file or the new one, never a
    // part). A record that cannot be encoded (a rate that is not a finite number) writes nothing
    // and leaves the earlier file; a failed write is printed and otherwise ignored.
    template <class T>
    void save(const T& value, std::string_view key) const {
        QByteArray bytes;
        try {
            bytes = encodeDeclared(value);
        } catch (const std::exception&) {
            return;
        }
        write(key, bytes);
    }

    // The flat record's JSON with its declared keys, and back; keys in another spelling are
    // ignored. Exposed for tests.
    template <class T>
    static QByteArray encodeDeclared(const T& value) {
        const JSONValue wire = codec::encodeToValue(value);
        const auto& table = codec::detail::recordKeys<T>();
        JSONValue::Object declared;
        for (const auto& [key, member] : wire.asObject())
            for (const auto& known : table.members)
                if (known.wireKey == key) declared.emplace(std::string(known.key), member);
        return QByteArray::fromStdString(JSONValue(std::move(declared)).serialized());
    }
    template <class T>
    static T decodeDeclared(std::string_view bytes) {
        const JSONValue json = codec::parseJSON(bytes);
        if (!json.isObject()) return codec::decode<T>(bytes);  // fails with the codec's type mismatch
        const auto& table = codec::detail::recordKeys<T>();
        JSONValue::Object wire;
        for (const auto& [key, member] : json.asObject())
            for (const auto& known : table.members)
                if (known.key == key) wire.emplace(known.wireKey, member);
        return codec::decodeFromValue<T>(JSONValue(std::move(wire)));
    }

private:
    std::optional<QByteArray> read(std::string_view key) const;
    void write(std::string_view key, const QByteArray& bytes) const;
    void setAside(std::string_view key, const std::string& reason) const;

    QString directory_;
};

// The stored lesson and shadowing preferences: the file's record, else the legacy user-defaults
// values over the defaults. Loading writes nothing.
LessonPreferences loadLessonPreferences(const PreferenceFileStore& store = PreferenceFileStore::standard(),
                                        const UserDefaults& defaults = UserDefaults::standard());
ShadowingPreferences loadShadowingPreferences(const PreferenceFileStore& store = PreferenceFileStore::standard(),
                                              const UserDefaults& defaults = UserDefaults::standard());
void saveLessonPreferences(const LessonPreferences& preferences,
                           const PreferenceFileStore& store = PreferenceFileStore::standard());
void saveShadowingPreferences(const ShadowingPreferences& preferences,
                              const PreferenceFileStore& store = PreferenceFileStore::standard());
// A change in place: one load, the change, one save.
void modifyLessonPreferences(const std::function<void(LessonPreferences&)>& change,
                             const PreferenceFileStore& store = PreferenceFileStore::standard(),
                             const UserDefaults& defaults = UserDefaults::standard());
void modifyShadowingPreferences(const std::function<void(ShadowingPreferences&)>& change,
                                const PreferenceFileStore& store = PreferenceFileStore::standard(),
                                const UserDefaults& defaults = UserDefaults::standard());

namespace PreferenceKeys {
inline constexpr std::string_view lesson = "lessonPreferences";
inline constexpr std::string_view shadowing = "shadowingPreferences";
}  // namespace PreferenceKeys
