#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>

#include "Config/UserDefaultsKey.hpp"

// The application's small persistent settings: one JSON file in the app's config directory,
// held in memory and rewritten atomically on every change. Reads are typed and answer absent
// when nothing is stored or the stored value has another type. Safe to use from any thread.
//
// A file that cannot be read or parsed does not stop the application: it is set aside as
// "<file>.corrupted", a console line says so, and the store starts empty, so later writes are
// kept as usual.
class UserDefaults {
public:
    class Value;
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    // What can be stored: Boolean, integer, double, text, data, and arrays and string-keyed
    // dictionaries of these.
    class Value {
    public:
        using Storage = std::variant<bool, std::int64_t, double, std::string, QByteArray, Array, Dictionary>;

        Value(bool value) : storage_(value) {}
        Value(std::int64_t value) : storage_(value) {}
        Value(int value) : storage_(static_cast<std::int64_t>(value)) {}
        Value(double value) : storage_(value) {}
        Value(std::string value) : storage_(std::move(value)) {}
        Value(std::string_view value) : storage_(std::string(value)) {}
        Value(const char* value) : storage_(std::string(value)) {}
        Value(QByteArray value) : storage_(std::move(value)) {}
        Value(Array value) : storage_(std::move(value)) {}
        Value(Dictionary value) : storage_(std::move(value)) {}

        const Storage& storage() const { return storage_; }
        template <class T>
        const T* get() const {
            return std::get_if<T>(&storage_);
        }

        friend bool operator==(const Value&, const Value&) = default;

    private:
        Storage storage_;
    };

    // A key: a catalogue key or one spelled outside the catalogue ("macDeviceId").
    class Key {
    public:
        Key(UserDefaultsKey key) : name_(rawValue(key)) {}
        Key(std::string_view name) : name_(name) {}
        Key(const char* name) : name_(name) {}
        Key(const std::string& name) : name_(name) {}
        std::string_view name() const { return name_; }

    private:
        std::string_view name_;
    };

    // How a C++ type maps to a stored value; specialised below for the supported types.
    template <class T, class Enable = void>
    struct Coding;

    // The store of the application, in QStandardPaths::AppConfigLocation. Needs the
    // application's organisation and name set before the first call.
    static UserDefaults& standard();

    // A store kept in file; an empty path keeps values in memory only.
    explicit UserDefaults(std::filesystem::path file);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const std::filesystem::path& filePath() const { return file_; }

    // Typed reads: absent when nothing is stored or the value has another type. A double read
    // accepts an integer; an integer read does not accept a double. A collection answers absent
    // when any element has another type.
    template <class T>
    std::optional<T> value(Key key) const {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key.name());
        if (found == values_.end()) return std::nullopt;
        return Coding<T>::from(found->second);
    }

    std::optional<bool> boolean(Key key) const { return value<bool>(key); }
    std::optional<std::int64_t> integer(Key key) const { return value<std::int64_t>(key); }
    std::optional<double> number(Key key) const { return value<double>(key); }
    std::optional<std::string> string(Key key) const { return value<std::string>(key); }
    std::optional<QByteArray> data(Key key) const { return value<QByteArray>(key); }
    std::optional<std::vector<std::string>> stringArray(Key key) const { return value<std::vector<std::string>>(key); }
    template <class T>
    std::optional<std::map<std::string, T>> dictionary(Key key) const {
        return value<std::map<std::string, T>>(key);
    }
    // The stored value whatever its type.
    std::optional<Value> object(Key key) const;
    bool contains(Key key) const;

    // Writes keep the value in memory and save the file before they return. A save that fails
    // is printed; the value still reads back for the rest of the process.
    template <class T>
    void set(Key key, const T& value) {
        setObject(key, Coding<T>::to(value));
    }
    void set(Key key, const char* value) { setObject(key, Value(value)); }
    void set(Key key, std::string_view value) { setObject(key, Value(value)); }
    void setObject(Key key, Value value);
    void remove(Key key);
    // Removes every key of this store and its file.
    void removeAll();

    // Removes the application's whole standard store: every catalogue key and the keys spelled
    // outside it. Values other parts loaded before keep their loaded values.
    static void eraseAll();

    // The file form of values and back; exposed for tests. fromJSON answers absent for a
    // member it cannot hold (null, a number out of range, bad base64).
    static std::string serialize(const Dictionary& values);
    static std::optional<Value> valueFromJSON(const JSONValue& json);

private:
    void load();
    void saveLocked();
    void setAside(const std::string& reason);

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    Dictionary values_;
};

// ---------------------------------------------------------------------------------------------
// Type mapping.

template <>
struct UserDefaults::Coding<bool> {
    static std::optional<bool> from(const UserDefaults::Value& v) {
        if (auto b = v.get<bool>()) return *b;
        return std::nullopt;
    }
    static UserDefaults::Value to(bool b) { return UserDefaults::Value(b); }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct UserDefaults::Coding<T> {
    static std::optional<T> from(const UserDefaults::Value& v) {
        auto i = v.get<std::int64_t>();
        if (!i || !std::in_range<T>(*i)) return std::nullopt;
        return static_cast<T>(*i);
    }
    // Values beyond the signed 64-bit range are not storable as integers; they clamp.
    static UserDefaults::Value to(T value) {
        if (!std::in_range<std::int64_t>(value)) return UserDefaults::Value(std::numeric_limits<std::int64_t>::max());
        return UserDefaults::Value(static_cast<std::int64_t>(value));
    }
};

template <std::floating_point T>
struct UserDefaults::Coding<T> {
    static std::optional<T> from(const UserDefaults::Value& v) {
        if (auto d = v.get<double>()) return static_cast<T>(*d);
        if (auto i = v.get<std::int64_t>()) return static_cast<T>(*i);
        return std::nullopt;
    }
    static UserDefaults::Value to(T value) { return UserDefaults::Value(static_cast<double>(value)); }
};

template <>
struct UserDefaults::Coding<std::string> {
    static std::optional<std::string> from(const UserDefaults::Value& v) {
        if (auto s = v.get<std::string>()) return *s;
        return std::nullopt;
    }
    static UserDefaults::Value to(const std::string& s) { return UserDefaults::Value(s); }
};

template <>
struct UserDefaults::Coding<QByteArray> {
    static std::optional<QByteArray> from(const UserDefaults::Value& v) {
        if (auto d = v.get<QByteArray>()) return *d;
        return std::nullopt;
    }
    static UserDefaults::Value to(const QByteArray& d) { return UserDefaults::Value(d); }
};

template <>
struct UserDefaults::Coding<UserDefaults::Value> {
    static std::optional<UserDefaults::Value> from(const UserDefaults::Value& v) { return v; }
    static UserDefaults::Value to(const UserDefaults::Value& v) { return v; }
};

template <class T>
struct UserDefaults::Coding<std::vector<T>> {
    static std::optional<std::vector<T>> from(const UserDefaults::Value& v) {
        auto array = v.get<UserDefaults::Array>();
        if (!array) return std::nullopt;
        std::vector<T> result;
        result.reserve(array->size());
        for (const auto& element : *array) {
            auto converted = Coding<T>::from(element);
            if (!converted) return std::nullopt;
            result.push_back(std::move(*converted));
        }
        return result;
    }
    static UserDefaults::Value to(const std::vector<T>& values) {
        UserDefaults::Array array;
        array.reserve(values.size());
        for (const auto& element : values) array.push_back(Coding<T>::to(element));
        return UserDefaults::Value(std::move(array));
    }
};

template <class T, class Compare>
struct UserDefaults::Coding<std::map<std::string, T, Compare>> {
    using Map = std::map<std::string, T, Compare>;
    static std::optional<Map> from(const UserDefaults::Value& v) {
        auto dictionary = v.get<UserDefaults::Dictionary>();
        if (!dictionary) return std::nullopt;
        Map result;
        for (const auto& [key, element] : *dictionary) {
            auto converted = Coding<T>::from(element);
            if (!converted) return std::nullopt;
            result.emplace(key, std::move(*converted));
        }
        return result;
    }
    static UserDefaults::Value to(const Map& values) {
        UserDefaults::Dictionary dictionary;
        for (const auto& [key, element] : values) dictionary.emplace(key, Coding<T>::to(element));
        return UserDefaults::Value(std::move(dictionary));
    }
};
