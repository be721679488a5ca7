/*
 * Checks how lesson and shadowing preferences are loaded, changed and saved as one JSON file per
 * key, with older UserDefaults values as the fallback. A load takes the file if there is one;
 * without a file, or when it cannot be decoded, the legacy values are used, and defaults stand in
 * for those missing or unusable. A broken file is renamed before the fallback, so the next save
 * can write a new one. Each test works in its own temporary folder with an in-memory legacy store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Config/PreferenceFileStore.hpp"
#include "support/ConsoleCapture.hpp"

namespace preference_file_store_tests {
namespace {

// Members are built in order of declaration: dir has to stay above store, whose initializer reads
// the folder's path.
class PreferenceFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name) const { return dir.filePath(name); }
    // Replaces any earlier content. The file is closed when the local QFile goes out of scope, so
    // the bytes are on disk before the store reads them.
    void writeFile(const char* name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array; use files() where the difference
    // matters.
    QByteArray readFile(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Names come sorted, so a test can compare the whole folder with a fixed list and notice any
    // extra file. Hidden files are not listed.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    PreferenceFileStore store{dir.path()};
    UserDefaults legacy{std::filesystem::path()};  // in memory
    ConsoleCapture console;
};

}  // namespace

TEST_F(PreferenceFiles, WithoutAFileTheLegacyValuesHold) {
    // With no file and no legacy value, the expected values are the defaults themselves.
    EXPECT_EQ(loadLessonPreferences(store, legacy),
              (LessonPreferences{CaptionToggleMode::translations, false, 0.8, false}));
    EXPECT_EQ(loadShadowingPreferences(store, legacy), (ShadowingPreferences{0.8, true}));

    struct Case {
        const char* name;
        // An empty optional means the key is not set at all, which differs from a value that
        // cannot be used.
        std::optional<UserDefaults::Value> mode;
        std::optional<UserDefaults::Value> speed;
        CaptionToggleMode expectedMode;
        double expectedSpeed;
    };
    // A mode counts when it is a number equal to a known case, so 1 and 1.0 give captions, while
    // 2, 0.5 and the text "1" fall back to translations. A speed of 0 falls back to 0.8, and the
    // integer 2 is read as 2.0.
    const Case cases[] = {
        {"mode 1, speed 1.25", UserDefaults::Value(1), UserDefaults::Value(1.25), CaptionToggleMode::captions, 1.25},
        {"mode 1.0, speed 0", UserDefaults::Value(1.0), UserDefaults::Value(0.0), CaptionToggleMode::captions, 0.8},
        {"mode 2", UserDefaults::Value(2), std::nullopt, CaptionToggleMode::translations, 0.8},
        {"mode a text", UserDefaults::Value("1"), UserDefaults::Value(2), CaptionToggleMode::translations, 2.0},
        {"mode 0.5", UserDefaults::Value(0.5), std::nullopt, CaptionToggleMode::translations, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last row, which sets no speed, would still see the 2 of the row before
        // it and not the expected 0.8.
        legacy.removeAll();
        if (c.mode) legacy.setObject(UserDefaultsKey::captionToggleMode, *c.mode);
        if (c.speed) {
            legacy.setObject(UserDefaultsKey::lessonListeningSpeed, *c.speed);
            legacy.setObject(UserDefaultsKey::lessonShadowingSpeed, *c.speed);
        }
        legacy.set(UserDefaultsKey::prefersLargeInputCaptions, true);
        legacy.set(UserDefaultsKey::resumesPlaybackAfterWordLookup, true);
        const auto lesson = loadLessonPreferences(store, legacy);
        EXPECT_EQ(lesson.captionToggleMode, c.expectedMode);
        EXPECT_DOUBLE_EQ(lesson.startingListeningSpeed, c.expectedSpeed);
        EXPECT_TRUE(lesson.largeInputCaptions && lesson.resumesPlaybackAfterWordLookup);
        const auto shadowing = loadShadowingPreferences(store, legacy);
        EXPECT_DOUBLE_EQ(shadowing.startingSpeed, c.expectedSpeed);
        // No legacy key was set for this flag, so true is its default.
        EXPECT_TRUE(shadowing.blurWordsForExtraChallenge);
    }
    // Loading writes nothing, neither a file nor the legacy keys.
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(loadLessonPreferences(store, legacy), loadLessonPreferences(store, legacy));
    EXPECT_TRUE(legacy.contains(UserDefaultsKey::captionToggleMode));
}

TEST_F(PreferenceFiles, ASavedFileWinsOverTheLegacyKeys) {
    legacy.set(UserDefaultsKey::lessonListeningSpeed, 1.5);
    legacy.set(UserDefaultsKey::prefersLargeInputCaptions, true);
    // An empty object is a valid file. Missing fields take their defaults and not the legacy
    // values, so the speed is 0.8 although the legacy key says 1.5.
    writeFile("lessonPreferences", "{}");
    EXPECT_EQ(loadLessonPreferences(store, legacy), LessonPreferences::defaults());
    writeFile("shadowingPreferences", R"({"startingSpeed":1.1})");
    EXPECT_EQ(loadShadowingPreferences(store, legacy), (ShadowingPreferences{1.1, true}));

    // Every field differs from its default, so a field lost in saving or loading would show. The
    // comparison below parses both sides, which makes key order and spacing irrelevant.
    saveLessonPreferences({CaptionToggleMode::captions, true, 1.25, true}, store);
    // The file uses the declared keys as written, with no key conversion.
    EXPECT_EQ(codec::parseJSON(readFile("lessonPreferences").toStdString()),
              codec::parseJSON(R"({"captionToggleMode":1,"largeInputCaptions":true,"startingListeningSpeed":1.25,
                                   "resumesPlaybackAfterWordLookup":true})"));
    EXPECT_EQ(loadLessonPreferences(store, legacy), (LessonPreferences{CaptionToggleMode::captions, true, 1.25, true}));

    // A modify call loads, applies the change and saves the whole record. The speed of 1.1 from
    // the file therefore has to survive a change of the flag alone.
    modifyShadowingPreferences([](ShadowingPreferences& p) { p.blurWordsForExtraChallenge = false; }, store, legacy);
    EXPECT_EQ(loadShadowingPreferences(store, legacy), (ShadowingPreferences{1.1, false}));
    modifyLessonPreferences([](LessonPreferences& p) { p.startingListeningSpeed = 0.5; }, store, legacy);
    EXPECT_DOUBLE_EQ(loadLessonPreferences(store, legacy).startingListeningSpeed, 0.5);
    EXPECT_TRUE(console.lines.empty());
}

TEST_F(PreferenceFiles, ABrokenFileIsSetAsideAndTheLegacyValuesHold) {
    // Differs from the default of 0.8, so a loaded 1.5 proves that the legacy value was used.
    legacy.set(UserDefaultsKey::lessonListeningSpeed, 1.5);
    const std::pair<const char*, QByteArray> broken[] = {
        {"mode 5", R"({"captionToggleMode":5})"},
        {"text for a flag", R"({"largeInputCaptions":"yes"})"},
        {"not JSON", "{\"captionToggleMode\":"},
        {"not an object", "[1,2]"},
        {"empty", ""},
        {"bytes", QByteArray("\xff\xfe\x00", 3)},
    };
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        writeFile("lessonPreferences", bytes);
        const auto loaded = loadLessonPreferences(store, legacy);
        EXPECT_DOUBLE_EQ(loaded.startingListeningSpeed, 1.5);
        // The broken file is moved, not copied: its old name is gone, and the next line checks
        // that the bytes were kept unchanged.
        EXPECT_EQ(files(), (QStringList{"lessonPreferences.corrupted"}));
        EXPECT_EQ(readFile("lessonPreferences.corrupted"), bytes);
        EXPECT_TRUE(console.printedStartingWith("⚠️ Preferences: "));
        // The next save starts afresh.
        saveLessonPreferences(loaded, store);
        EXPECT_EQ(loadLessonPreferences(store, legacy), loaded);
        // Both files must go before the next row, which expects the set-aside file to be the only
        // one in the folder.
        QFile::remove(path("lessonPreferences"));
        QFile::remove(path("lessonPreferences.corrupted"));
    }
    // Keys spelled another way are not the record's keys.
    writeFile("lessonPreferences", R"({"caption_toggle_mode":1,"startingListeningSpeed":2})");
    // The unknown key is ignored without making the file broken: the mode is the default, and the
    // speed is the file's 2 and not the legacy 1.5.
    EXPECT_EQ(loadLessonPreferences(store, legacy),
              (LessonPreferences{CaptionToggleMode::translations, false, 2.0, false}));
}

TEST_F(PreferenceFiles, ARateThatIsNoNumberIsNotSaved) {
    saveShadowingPreferences({1.1, true}, store);
    const QByteArray before = readFile("shadowingPreferences");
    // JSON has no form for NaN or infinity. The flag differs from the saved one too, so a write of
    // just the valid field would change the bytes and be noticed.
    for (double rate : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        saveShadowingPreferences({rate, false}, store);
        EXPECT_EQ(readFile("shadowingPreferences"), before);
    }
    // A refused save leaves no partial or set-aside file behind.
    EXPECT_EQ(files(), (QStringList{"shadowingPreferences"}));
}

TEST_F(PreferenceFiles, KeysNeverLeaveTheFolder) {
    EXPECT_EQ(store.url("lessonPreferences"), dir.filePath("lessonPreferences"));
    // The last key needs its length given: built from a plain C string it would end at the null
    // character and become the valid key "a".
    for (std::string_view key :
         {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("../x"),
          std::string_view("a/b"), std::string_view("a\\b"), std::string_view("a\0b", 3)}) {
        EXPECT_FALSE(store.url(key)) << key;
        // With an unusable key, saving does nothing and loading gives an empty result; neither
        // throws.
        store.save(LessonPreferences::defaults(), key);
        EXPECT_FALSE(store.load<LessonPreferences>(key));
    }
    EXPECT_TRUE(files().isEmpty());

    // Without a folder nothing is loaded or saved, and nothing fails.
    const PreferenceFileStore nowhere{QString()};
    saveLessonPreferences({CaptionToggleMode::captions, true, 1.0, true}, nowhere);
    // The legacy store is still empty in this test, so the fallback gives exactly the defaults.
    EXPECT_EQ(loadLessonPreferences(nowhere, legacy), LessonPreferences::defaults());

    // The folder is made on the first save.
    const PreferenceFileStore nested{dir.filePath("a/b")};
    // Neither "a" nor "b" exists yet, so the save has to create both levels.
    saveShadowingPreferences({1.2, false}, nested);
    EXPECT_EQ(loadShadowingPreferences(nested, legacy), (ShadowingPreferences{1.2, false}));
}

TEST_F(PreferenceFiles, TheApplicationsStoreLivesInItsDataFolder) {
    // Only the path is asked for, so the test reads and writes nothing in the application's data
    // folder.
    const auto url = PreferenceFileStore::standard().url("lessonPreferences");
    ASSERT_TRUE(url);
    EXPECT_EQ(*url,
              QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("lessonPreferences"));
}
}  // namespace preference_file_store_tests
