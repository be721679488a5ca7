#pragma once

// The store the user's Tavlio processes share: one JSON file in the
// application's data directory, named after the app group. Every read re-reads
// the file and every change re-reads, changes and rewrites it whole
// (atomically), all under a lock file beside it, so what one process stores the
// others read and no change of another process is lost.
//
// On its first use in a process the store carries over, once for the group,
// what the product's older group file held: keys the current file lacks are
// copied, nothing is overwritten and the older file is left alone. The widget's
// refresh token never lies in the file: it lives in the secret store, and one
// found in the older file is moved there.
//
// A file that cannot be read whole (not JSON, larger than 4 MiB, a value the
// store cannot hold) is set aside as "<file>.corrupted" and the store starts
// empty. A write replaces a symbolic link in the file's place, never its target.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Config/UserDefaults.hpp"
#include "Foundation/DateFormatter.hpp"

class SecretStore;

namespace AppGroup::Keys {
inline constexpr std::string_view didMigrateFromSunviGroup = "didMigrateFromSunviGroup";
inline constexpr std::string_view activeTargetLanguage = "activeTargetLanguage";
inline constexpr std::string_view blockedAppSelection = "blockedAppSelection";
inline constexpr std::string_view daySelection = "daySelection";
inline constexpr std::string_view immersionModeStartTime = "immersionModeStartTime";
inline constexpr std::string_view lastDailyGoalCompletedDate = "lastDailyGoalCompletedDate";
inline constexpr std::string_view isFocusGuardEnabled = "isFocusGuardEnabled";
inline constexpr std::string_view dailyPersonalizedTargetLanguageGreetings = "dailyPersonalizedTargetLanguageGreetings";
inline constexpr std::string_view pendingShareExtensionUrl = "pendingShareExtensionUrl";
inline constexpr std::string_view pendingShareExtensionText = "pendingShareExtensionText";
inline constexpr std::string_view activeLessonThumbnailData = "activeLessonThumbnailData";
inline constexpr std::string_view widgetRefreshToken = "widgetRefreshToken";
inline constexpr std::string_view widgetApiKey = "widgetIdentityApiKey";
inline constexpr std::string_view widgetServerUrl = "widgetServerUrl";
inline constexpr std::string_view widgetCompletedDays = "widgetCompletedDays";
inline constexpr std::string_view widgetCachedLessonTitle = "widgetCachedLessonTitle";
inline constexpr std::string_view widgetCachedLessonDate = "widgetCachedLessonDate";
}  // namespace AppGroup::Keys

class AppGroupStore {
public:
    using Value = UserDefaults::Value;

    // The group's file and the older group's file; the widget's token goes to
    // secrets under the key "widgetRefreshToken". Opens the store and runs the
    // one-time carry-over. A token carried over is handed to the secret store in the
    // background: the store must outlive that handover (the process's store lives until the
    // process ends).
    AppGroupStore(std::filesystem::path file, std::filesystem::path olderFile, std::shared_ptr<SecretStore> secrets);
    AppGroupStore(const AppGroupStore&) = delete;
    AppGroupStore& operator=(const AppGroupStore&) = delete;

    const std::filesystem::path& filePath() const { return file_; }

    // Typed reads, as fresh as the file: absent when nothing is stored or it has
    // another type.
    std::optional<Value> object(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;
    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    // Removes every key, the carry-over flag included, and the widget's token.
    QCoro::Task<void> wipe();

    QCoro::Task<void> saveWidgetConfiguration(std::string refreshToken, std::string apiKey, std::string serverUrl);
    QCoro::Task<std::optional<std::string>> widgetRefreshToken();
    std::optional<std::string> widgetApiKey() const;
    std::optional<std::string> widgetServerUrl() const;
    QCoro::Task<void> clearWidgetConfiguration();

    // Stored as given, repetitions included; read back as a set.
    void saveCompletedDays(const std::vector<std::string>& days);
    std::set<std::string> completedDays() const;

    // The stored greeting for a day of the month (1 to 31), cycling through the
    // list; "Previews Greeting" when none is stored.
    std::string greeting(int dayOfMonth) const;
    // The same for today, on the Gregorian calendar in the current time zone.
    std::string greetingOfTheDay() const;

private:
    UserDefaults::Dictionary readLocked() const;
    void writeLocked(const UserDefaults::Dictionary& values) const;
    void migrate();
    // Hands a token found in the older file to the secret store, unless one is
    // there already; waits for a handover already under way.
    QCoro::Task<void> settleCarriedToken();

    std::filesystem::path file_;
    std::filesystem::path olderFile_;
    std::shared_ptr<SecretStore> secrets_;
    mutable std::mutex mutex_;
    std::optional<std::string> carriedToken_;
    bool settling_ = false;
};

namespace AppGroup {

// "group." and a reverse-DNS name; the current one is the build's app group.
const std::string& identifier();
const std::string& olderIdentifier();

// The shared store in the application's data directory, opened and carried over
// on first use.
AppGroupStore& defaults();
// "yyyy-MM-dd" in the current locale and time zone.
const DateFormatter& dayFormatter();

QCoro::Task<void> wipe();
QCoro::Task<void> saveWidgetConfiguration(std::string refreshToken, std::string apiKey, std::string serverUrl);
QCoro::Task<std::optional<std::string>> widgetRefreshToken();
std::optional<std::string> widgetApiKey();
std::optional<std::string> widgetServerUrl();
QCoro::Task<void> clearWidgetConfiguration();
void saveCompletedDays(const std::vector<std::string>& days);
std::set<std::string> completedDays();
std::string greetingOfTheDay();

}  // namespace AppGroup
