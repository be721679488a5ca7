/*
 * Keeps settings in a map in memory and mirrors them to one JSON file. The constructor loads the
 * file through valueFromJSON(), and each change goes through setObject(), remove() or removeAll(),
 * which alter the map under the mutex and then bring the file into step before they return.
 * serialize() and valueFromJSON() are two halves of one format: a change to how one writes a type
 * needs the matching change in the other, or stored values come back as another type or not at
 * all.
 */
#include "Config/UserDefaults.hpp"

#include "Config/AtomicFile.hpp"

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include "Codec/Codec.hpp"
#include "Foundation/Console.hpp"

namespace {

// Data has no JSON form of its own, so it travels as {"$data": "<base64>"}. A dictionary that
// could be mistaken for such a wrapper is itself wrapped as {"$dictionary": {...}}.
constexpr std::string_view kDataMember = "$data";
constexpr std::string_view kDictionaryMember = "$dictionary";

QString toQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Declared ahead because values and dictionaries nest in each other, so the two functions call one
// another.
void appendValue(std::string& out, const UserDefaults::Value& value);

void appendDictionary(std::string& out, const UserDefaults::Dictionary& dictionary) {
    // Only a one-member dictionary can be taken for a wrapper, as the reader checks for exactly
    // one member. A dictionary {"$data": "x"} is written as {"$dictionary":{"$data":"x"}}, while
    // one with a second key needs no wrapping.
    const bool ambiguous = dictionary.size() == 1 &&
                           (dictionary.begin()->first == kDataMember || dictionary.begin()->first == kDictionaryMember);
    if (ambiguous) {
        out += "{";
        appendJSONString(out, kDictionaryMember);
        out += ":";
    }
    out += "{";
    bool first = true;
    for (const auto& [key, member] : dictionary) {
        if (!first) out += ",";
        first = false;
        appendJSONString(out, key);
        out += ":";
        appendValue(out, member);
    }
    out += "}";
    if (ambiguous) out += "}";
}

void appendValue(std::string& out, const UserDefaults::Value& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                // A double keeps a fraction or exponent in the file so it reads back as a double.
                std::string text = formatJSONNumber(v);
                // A whole double formatted as "3" becomes "3.0". Left as "3" it would load as an
                // integer, and object() would then return another type than was stored.
                if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
                out += text;
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendJSONString(out, v);
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                out += "{";
                appendJSONString(out, kDataMember);
                out += ":";
                appendJSONString(out, v.toBase64().toStdString());
                out += "}";
            } else if constexpr (std::is_same_v<T, UserDefaults::Array>) {
                out += "[";
                bool first = true;
                for (const auto& element : v) {
                    if (!first) out += ",";
                    first = false;
                    appendValue(out, element);
                }
                out += "]";
            } else {
                // Dictionary is the one alternative left for this branch.
                appendDictionary(out, v);
            }
        },
        value.storage());
}

}  // namespace

// The store is created once, on first use, and never deleted, so code that runs during static
// destruction can still reach it. With no configuration directory it gets an empty path, which
// makes load() and saveLocked() do nothing.
UserDefaults& UserDefaults::standard() {
    static UserDefaults* store = [] {
        const QString directory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        if (directory.isEmpty()) {
            Console::print("⚠️ UserDefaults: no configuration directory; settings are kept for this run only");
            return new UserDefaults(std::filesystem::path());
        }
        return new UserDefaults(std::filesystem::path(QDir(directory).filePath("defaults.json").toStdString()));
    }();
    return *store;
}

// Loading needs no lock, since no other thread can know the object before its constructor ends.
UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) { load(); }

void UserDefaults::load() {
    if (file_.empty()) return;
    QFile file(toQString(file_));
    // A missing file is the normal first launch, so the store starts empty without a message.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside("it cannot be read: " + file.errorString().toStdString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    JSONValue root;
    try {
        root = codec::parseJSON(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const std::exception& error) {
        setAside("it is not valid JSON: " + describeError(error));
        return;
    }
    if (!root.isObject()) {
        setAside("its top level is not a JSON object");
        return;
    }
    std::size_t dropped = 0;
    // Top-level keys are taken as they stand and never tested for a wrapper, just as serialize()
    // writes them, so a store whose only key is "$data" still loads correctly.
    for (const auto& [key, member] : root.asObject()) {
        // One unusable value costs only its own key. The next save writes just what is in values_,
        // so the dropped entry then leaves the file too.
        if (auto value = valueFromJSON(member)) values_.emplace(key, std::move(*value));
        else ++dropped;
    }
    if (dropped > 0) {
        Console::print("⚠️ UserDefaults: ignored " + std::to_string(dropped) + " unreadable value(s) in " +
                       file_.string());
    }
}

void UserDefaults::setAside(const std::string& reason) {
    // Keep the unreadable file for inspection instead of overwriting it with the next save.
    const QString path = toQString(file_);
    const bool kept = AtomicFile::setAside(path);
    Console::print("⚠️ UserDefaults: " + file_.string() + " is not usable (" + reason + "); starting empty" +
                   (kept ? ", the old file is kept as " + file_.string() + ".corrupted" : std::string()));
}

// Converts recursively, and an unusable element makes its whole container absent: [1, null, 3] is
// refused rather than shortened to [1, 3], which would shift positions unnoticed.
std::optional<UserDefaults::Value> UserDefaults::valueFromJSON(const JSONValue& json) {
    using Kind = JSONValue::Kind;
    switch (json.kind()) {
        case Kind::null: return std::nullopt;
        case Kind::boolean: return Value(json.asBool());
        case Kind::integer: return Value(*json.asInt64());
        // Storage has no unsigned alternative, so this is refused instead of being changed into a
        // signed or rounded number.
        case Kind::unsignedInteger: return std::nullopt;
        case Kind::number: return Value(*json.asDouble());
        case Kind::string: return Value(json.asString());
        case Kind::array: {
            Array array;
            array.reserve(json.asArray().size());
            for (const auto& element : json.asArray()) {
                auto value = valueFromJSON(element);
                if (!value) return std::nullopt;
                array.push_back(std::move(*value));
            }
            return Value(std::move(array));
        }
        case Kind::object: {
            const auto& object = json.asObject();
            // The mirror of appendDictionary(): {"$data": "aGk="} gives the two bytes "hi", but
            // with any second member the object is an ordinary dictionary.
            if (object.size() == 1) {
                const auto& [name, member] = *object.begin();
                if (name == kDataMember) {
                    if (!member.isString()) return std::nullopt;
                    // Without the abort option Qt skips invalid characters and would return
                    // different bytes as if they were the stored ones.
                    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(member.asString()),
                                                                  QByteArray::AbortOnBase64DecodingErrors);
                    if (!decoded) return std::nullopt;
                    return Value(std::move(*decoded));
                }
                if (name == kDictionaryMember) {
                    if (!member.isObject()) return std::nullopt;
                    Dictionary dictionary;
                    // The members are converted one by one here. Passing the inner object itself
                    // to valueFromJSON() would read {"$data": ...} as bytes again and undo the
                    // wrapping.
                    for (const auto& [key, element] : member.asObject()) {
                        auto value = valueFromJSON(element);
                        if (!value) return std::nullopt;
                        dictionary.emplace(key, std::move(*value));
                    }
                    return Value(std::move(dictionary));
                }
            }
            Dictionary dictionary;
            for (const auto& [key, element] : object) {
                auto value = valueFromJSON(element);
                if (!value) return std::nullopt;
                dictionary.emplace(key, std::move(*value));
            }
            return Value(std::move(dictionary));
        }
    }
    return std::nullopt;
}

std::string UserDefaults::serialize(const Dictionary& values) {
    // One entry per line, so the file stays readable for a person who opens it.
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        appendJSONString(out, key);
        out += ": ";
        appendValue(out, value);
    }
    // With no entries the result is "{}" and a newline; otherwise the closing brace gets a line of
    // its own.
    out += first ? "}\n" : "\n}\n";
    return out;
}

std::optional<UserDefaults::Value> UserDefaults::object(Key key) const { return value<Value>(key); }

// Looks at presence alone, so it can be true where a typed read answers absent because the stored
// type differs.
bool UserDefaults::contains(Key key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key.name()) != values_.end();
}

void UserDefaults::setObject(Key key, Value value) {
    if (auto d = value.get<double>(); d && !std::isfinite(*d)) {
        // JSON has no form for these; refusing is better than reading back something else.
        Console::print("❌ UserDefaults: not storing a non-finite number under " + std::string(key.name()));
        return;
    }
    std::lock_guard lock(mutex_);
    // The map's transparent comparison finds a string_view directly; a std::string is built only
    // for a new key.
    auto found = values_.find(key.name());
    if (found != values_.end()) found->second = std::move(value);
    else values_.emplace(std::string(key.name()), std::move(value));
    // Saving while the mutex is still held keeps file writes in the order of the changes, so an
    // older state cannot overwrite a newer one.
    saveLocked();
}

void UserDefaults::remove(Key key) {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key.name());
    // An absent key leaves the file untouched.
    if (found == values_.end()) return;
    values_.erase(found);
    saveLocked();
}

void UserDefaults::removeAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
    if (file_.empty()) return;
    const QString path = toQString(file_);
    // If the file cannot be deleted, it is overwritten with the now empty map, so the old settings
    // do not return at the next launch.
    if (QFile::exists(path) && !QFile::remove(path)) saveLocked();
}

void UserDefaults::eraseAll() { standard().removeAll(); }

// The caller must hold mutex_, which is not recursive, so this must not lock it again. The whole
// map is written each time, so a later successful save also carries any change that an earlier
// failed one missed.
void UserDefaults::saveLocked() {
    if (file_.empty()) return;
    QString error;
    if (!AtomicFile::write(toQString(file_), QByteArray::fromStdString(serialize(values_)), &error))
        Console::print("❌ UserDefaults: could not save " + file_.string() + ": " + error.toStdString());
}
