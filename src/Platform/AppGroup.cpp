/*
 * Keeps a small key-value store in one JSON file that several processes can share, and keeps the
 * widget's refresh token apart in the secret store. Each access takes the in-process mutex, then
 * the lock file, and reads the whole file again, so changes by other processes are seen; a change
 * rewrites the whole file before the locks go. Construction first merges in an older group's file
 * once. A token found there is handed to the secret store by a coroutine, and each token operation
 * waits for that hand-over before it starts. The static AppGroup functions forward to one store
 * for the whole process.
 */
#include "Platform/AppGroup.hpp"

#include <chrono>
#include <cmath>

#include <QDate>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

#include "Codec/Wire.hpp"
#include "Config/AtomicFile.hpp"
#include "Config/Constants.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/SecretStore.hpp"

#include <qcoro6/qcoro/qcorotimer.h>

namespace {

constexpr std::string_view kPreviewsGreeting = "Previews Greeting";

QString toQString(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// Holds the lock file beside the group's file for one read or one
// read-change-write. Another process's lock is waited for; one left by a
// process that died is taken over.
class GroupFileLock {
public:
    // The directory is made first because QLockFile has to create its file there. Each guard owns
    // a separate QLockFile, so taking a second one for the same file while the first is held would
    // wait on itself.
    explicit GroupFileLock(const std::filesystem::path& file) : lock_(toQString(file) + QStringLiteral(".lock")) {
        QDir().mkpath(toQString(file.parent_path()));
        locked_ = lock_.lock();
        if (!locked_)
            Console::print("⚠️ AppGroup: could not lock " + file.string() + "; going on without the lock");
    }
    ~GroupFileLock() {
        // Unlocks only what was acquired, since the constructor may have gone on without the lock.
        if (locked_) lock_.unlock();
    }
    GroupFileLock(const GroupFileLock&) = delete;
    GroupFileLock& operator=(const GroupFileLock&) = delete;

private:
    QLockFile lock_;
    bool locked_ = false;
};

// Far above what the store's keys hold (a lesson's thumbnail is the largest); a file larger than
// this is not one the store wrote, and it is never read.
constexpr qint64 kMaximumFileBytes = 4 * 1024 * 1024;

// The values of a group file; nothing when there is no file. A file that cannot be used whole
// (not JSON, too large, a value the store cannot hold) is set aside (when asked) so that nothing
// of it is lost and the next write starts afresh, and reads as empty.
std::optional<UserDefaults::Dictionary> readGroupFile(const std::filesystem::path& path, bool setAsideWhenBroken) {
    // A missing file and an unusable one stay distinct: the first returns nullopt, the second goes
    // through broken() and returns an empty dictionary.
    const AtomicFile::Contents file = AtomicFile::read(toQString(path), kMaximumFileBytes);
    if (file.status == AtomicFile::Contents::Status::missing) return std::nullopt;
    auto broken = [&](const std::string& reason) -> std::optional<UserDefaults::Dictionary> {
        // Short-circuits, so without the caller's consent the file is not moved, and the message
        // mentions a kept copy only when setting it aside succeeded.
        const bool kept = setAsideWhenBroken && AtomicFile::setAside(toQString(path));
        Console::print("⚠️ AppGroup: " + path.string() + " is not usable (" + reason + ")" +
                       (kept ? "; kept as " + path.string() + ".corrupted" : std::string()));
        return UserDefaults::Dictionary{};
    };
    if (file.status == AtomicFile::Contents::Status::unusable) return broken(file.problem.toStdString());
    JSONValue root;
    try {
        root = codec::parseJSON(std::string_view(file.bytes.constData(), static_cast<std::size_t>(file.bytes.size())));
    } catch (const std::exception&) {
        return broken("it is not valid JSON");
    }
    if (!root.isObject()) return broken("its top level is not a JSON object");
    UserDefaults::Dictionary values;
    for (const auto& [key, member] : root.asObject()) {
        auto value = UserDefaults::valueFromJSON(member);
        // One value that cannot be converted rejects the whole file. Skipping just that key would
        // let the next write erase it for good.
        if (!value) return broken("the value of \"" + key + "\" is not one the store can hold");
        values.emplace(key, std::move(*value));
    }
    return values;
}

// The secret store uses the same key name that migrate() looks for in the older file.
std::string widgetTokenKey() { return std::string(AppGroup::Keys::widgetRefreshToken); }

}  // namespace

AppGroupStore::AppGroupStore(std::filesystem::path file, std::filesystem::path olderFile,
                             std::shared_ptr<SecretStore> secrets)
    : file_(std::move(file)), olderFile_(std::move(olderFile)), secrets_(std::move(secrets)) {
    migrate();
}

// Call with mutex_ and the file lock held: although const, it can move a broken file aside.
// Missing and broken files both read as empty.
UserDefaults::Dictionary AppGroupStore::readLocked() const {
    return readGroupFile(file_, true).value_or(UserDefaults::Dictionary{});
}

// Replaces the complete file, so values must hold every key that is to survive. The caller keeps
// its locks from the read to this write; otherwise another process's change in between would be
// lost. Failures are printed and not reported to the caller.
void AppGroupStore::writeLocked(const UserDefaults::Dictionary& values) const {
    const std::string text = UserDefaults::serialize(values);
    // A file the store could not read back would be set aside on the next read: keep the last one.
    if (static_cast<qint64>(text.size()) > kMaximumFileBytes) {
        Console::print("❌ AppGroup: could not save " + file_.string() + ": it would be larger than 4 MiB (" +
                       std::to_string(text.size()) + " bytes)");
        return;
    }
    QString error;
    if (!AtomicFile::write(toQString(file_), QByteArray::fromStdString(text), &error))
        Console::print("❌ AppGroup: could not save " + file_.string() + ": " + error.toStdString());
}

// Merges the older group's values once and records that with a flag in the same write, so values
// and flag are saved together. The locks end with the inner block because settleCarriedToken()
// takes mutex_ itself and starts running as soon as it is called.
void AppGroupStore::migrate() {
    {
        std::lock_guard guard(mutex_);
        GroupFileLock lock(file_);
        UserDefaults::Dictionary values = readLocked();
        const std::string flag(AppGroup::Keys::didMigrateFromSunviGroup);
        // Only a stored true ends the migration; a missing flag or another value lets it run.
        if (auto found = values.find(flag); found != values.end() && found->second == Value(true)) return;
        // The older file is read without being set aside, so it stays where it is. Whether it is
        // missing, broken or good, the flag is set below and later launches do not look again.
        if (auto older = readGroupFile(olderFile_, false)) {
            for (auto& [key, value] : *older) {
                if (key == AppGroup::Keys::widgetRefreshToken) {
                    // Never into the shared file in clear: the secret store takes it.
                    if (auto token = value.get<std::string>()) carriedToken_ = *token;
                    continue;
                }
                values.emplace(key, std::move(value));  // an existing value stays
            }
        }
        values.insert_or_assign(flag, Value(true));
        writeLocked(values);
    }
    // Runs on by itself until the secret store has answered; token operations
    // wait for it.
    if (carriedToken_) settleCarriedToken();
}

// Hands the carried token to the secret store, or waits while another call is doing so. The first
// caller takes the token and raises settling_; later callers loop until it falls, then find no
// token and return. After this returns, no carried token can still be on its way into the secret
// store.
QCoro::Task<void> AppGroupStore::settleCarriedToken() {
    std::optional<std::string> token;
    for (;;) {
        {
            std::lock_guard guard(mutex_);
            if (!settling_) {
                // Taking the token and raising settling_ happen under one lock, so two callers
                // cannot both carry it.
                token = std::exchange(carriedToken_, std::nullopt);
                settling_ = token.has_value();
                break;
            }
        }
        // Sleeps outside the guard's scope, so the mutex is free for the call that has to clear
        // settling_.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
    if (!token) co_return;
    try {
        // A token already in the secret store wins over the older one.
        if (!co_await secrets_->read(QString::fromStdString(widgetTokenKey())))
            co_await secrets_->write(QString::fromStdString(widgetTokenKey()), QString::fromStdString(*token));
    } catch (const std::exception& error) {
        Console::print("⚠️ AppGroup: the widget's token from the older group could not be kept: " +
                       std::string(error.what()));
    }
    // Reached after a caught failure too, so waiting callers are released even when the secret
    // store refused.
    std::lock_guard guard(mutex_);
    settling_ = false;
}

// Takes both locks itself, so it must not be called from code that holds them. The value is
// returned as a copy and stays valid after the locks are gone.
std::optional<AppGroupStore::Value> AppGroupStore::object(std::string_view key) const {
    std::lock_guard guard(mutex_);
    GroupFileLock lock(file_);
    const UserDefaults::Dictionary values = readLocked();
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// Absent for a missing key, and also when the conversion yields nothing. The other typed getters
// follow the same pattern.
std::optional<std::string> AppGroupStore::string(std::string_view key) const {
    auto value = object(key);
    return value ? UserDefaults::Coding<std::string>::from(*value) : std::nullopt;
}

std::optional<bool> AppGroupStore::boolean(std::string_view key) const {
    auto value = object(key);
    return value ? UserDefaults::Coding<bool>::from(*value) : std::nullopt;
}

std::optional<std::int64_t> AppGroupStore::integer(std::string_view key) const {
    auto value = object(key);
    return value ? UserDefaults::Coding<std::int64_t>::from(*value) : std::nullopt;
}

std::optional<std::vector<std::string>> AppGroupStore::stringArray(std::string_view key) const {
    auto value = object(key);
    return value ? UserDefaults::Coding<std::vector<std::string>>::from(*value) : std::nullopt;
}

void AppGroupStore::set(std::string_view key, Value value) {
    // JSON has no form for NaN or infinity. Refusing them here keeps one bad number from making
    // the whole file unreadable.
    if (auto d = value.get<double>(); d && !std::isfinite(*d)) {
        Console::print("❌ AppGroup: not storing a non-finite number under " + std::string(key));
        return;
    }
    std::lock_guard guard(mutex_);
    GroupFileLock lock(file_);
    // Reads again under the lock instead of using a cached copy, so keys written by other
    // processes survive this write.
    UserDefaults::Dictionary values = readLocked();
    values.insert_or_assign(std::string(key), std::move(value));
    writeLocked(values);
}

void AppGroupStore::remove(std::string_view key) {
    std::lock_guard guard(mutex_);
    GroupFileLock lock(file_);
    UserDefaults::Dictionary values = readLocked();
    auto found = values.find(key);
    // Without the key there is nothing to change, and the file is not rewritten.
    if (found == values.end()) return;
    values.erase(found);
    writeLocked(values);
}

QCoro::Task<void> AppGroupStore::wipe() {
    // Settling comes first; otherwise a token still being carried could be written after the
    // removal below and outlive the wipe.
    co_await settleCarriedToken();
    {
        std::lock_guard guard(mutex_);
        GroupFileLock lock(file_);
        writeLocked({});
    }
    co_await secrets_->remove(QString::fromStdString(widgetTokenKey()));
}

// The strings are taken by value because the coroutine can suspend and outlive the caller's
// arguments. The token goes first: if the secret store throws, the stored API key and server URL
// remain as they were.
QCoro::Task<void> AppGroupStore::saveWidgetConfiguration(std::string refreshToken, std::string apiKey,
                                                         std::string serverUrl) {
    co_await settleCarriedToken();
    co_await secrets_->write(QString::fromStdString(widgetTokenKey()), QString::fromStdString(refreshToken));
    set(AppGroup::Keys::widgetApiKey, Value(std::move(apiKey)));
    set(AppGroup::Keys::widgetServerUrl, Value(std::move(serverUrl)));
}

// Waits for a carried token first, so a read right after start-up does not miss it.
QCoro::Task<std::optional<std::string>> AppGroupStore::widgetRefreshToken() {
    co_await settleCarriedToken();
    auto token = co_await secrets_->read(QString::fromStdString(widgetTokenKey()));
    if (!token) co_return std::nullopt;
    co_return token->toStdString();
}

std::optional<std::string> AppGroupStore::widgetApiKey() const { return string(AppGroup::Keys::widgetApiKey); }

std::optional<std::string> AppGroupStore::widgetServerUrl() const { return string(AppGroup::Keys::widgetServerUrl); }

QCoro::Task<void> AppGroupStore::clearWidgetConfiguration() {
    co_await settleCarriedToken();
    // If this throws, the two removals below do not run and the key and URL stay in the file.
    co_await secrets_->remove(QString::fromStdString(widgetTokenKey()));
    remove(AppGroup::Keys::widgetApiKey);
    remove(AppGroup::Keys::widgetServerUrl);
}

void AppGroupStore::saveCompletedDays(const std::vector<std::string>& days) {
    set(AppGroup::Keys::widgetCompletedDays, UserDefaults::Coding<std::vector<std::string>>::to(days));
}

// The set sorts the days as text and drops duplicates; an absent list gives an empty set.
std::set<std::string> AppGroupStore::completedDays() const {
    auto days = stringArray(AppGroup::Keys::widgetCompletedDays);
    if (!days) return {};
    return {days->begin(), days->end()};
}

std::string AppGroupStore::greeting(int dayOfMonth) const {
    const auto greetings = stringArray(AppGroup::Keys::dailyPersonalizedTargetLanguageGreetings);
    if (!greetings || greetings->empty()) return std::string(kPreviewsGreeting);
    const auto count = static_cast<long>(greetings->size());
    // Days count from 1 and wrap round the list. With 7 greetings, day 31 gives 30 % 7 = 2, the
    // third one. Adding count before the second remainder keeps the index in range for day 0 too:
    // -1 + 7 = 6, the last one.
    const long index = ((static_cast<long>(dayOfMonth) - 1) % count + count) % count;
    return (*greetings)[static_cast<std::size_t>(index)];
}

std::string AppGroupStore::greetingOfTheDay() const { return greeting(QDate::currentDate().day()); }

namespace {

std::filesystem::path groupFile(const std::string& identifier) {
    // Qt returns an empty path when it cannot determine the location; the temporary directory then
    // stands in.
    QString directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (directory.isEmpty()) directory = QDir::tempPath();
    return std::filesystem::path(QDir(directory).filePath(QString::fromStdString(identifier) + ".json").toStdString());
}

}  // namespace

const std::string& AppGroup::identifier() { return Constants::appGroupId(); }

const std::string& AppGroup::olderIdentifier() {
    static const std::string value = "group.app.sunvi.shared";
    return value;
}

// The first call builds the store and so runs the migration. It is never deleted, because the
// carrying coroutine keeps using the store after the constructor has returned.
AppGroupStore& AppGroup::defaults() {
    static AppGroupStore* store =
        new AppGroupStore(groupFile(identifier()), groupFile(olderIdentifier()), SecretStore::standard());
    return *store;
}

// The pattern puts year, month and day in fixed widths, so formatted days sort by date when
// compared as text.
const DateFormatter& AppGroup::dayFormatter() {
    static const DateFormatter formatter = DateFormatter::withPattern("yyyy-MM-dd");
    return formatter;
}

QCoro::Task<void> AppGroup::wipe() { return defaults().wipe(); }
QCoro::Task<void> AppGroup::saveWidgetConfiguration(std::string refreshToken, std::string apiKey,
                                                    std::string serverUrl) {
    // Not a coroutine itself: it moves the strings into the store's coroutine and returns that
    // task for the caller to await.
    return defaults().saveWidgetConfiguration(std::move(refreshToken), std::move(apiKey), std::move(serverUrl));
}
QCoro::Task<std::optional<std::string>> AppGroup::widgetRefreshToken() { return defaults().widgetRefreshToken(); }
std::optional<std::string> AppGroup::widgetApiKey() { return defaults().widgetApiKey(); }
std::optional<std::string> AppGroup::widgetServerUrl() { return defaults().widgetServerUrl(); }
QCoro::Task<void> AppGroup::clearWidgetConfiguration() { return defaults().clearWidgetConfiguration(); }
void AppGroup::saveCompletedDays(const std::vector<std::string>& days) { defaults().saveCompletedDays(days); }
std::set<std::string> AppGroup::completedDays() { return defaults().completedDays(); }
std::string AppGroup::greetingOfTheDay() { return defaults().greetingOfTheDay(); }
