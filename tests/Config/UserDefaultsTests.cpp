#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Config/UserDefaults.hpp"
#include "support/ConsoleCapture.hpp"

namespace user_defaults_tests {
namespace {

using Value = UserDefaults::Value;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void writeAll(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::filesystem::path path() const { return std::filesystem::path(dir.path().toStdString()) / "defaults.json"; }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(UserDefaultsTest, ValuesSurviveARelaunch) {
    QByteArray bytes("\x00\x01\xfe\xff", 4);
    const UserDefaults::Dictionary nested{{"a", Value(std::string("x"))}, {"b", Value(2)}};
    const struct {
        const char* key;
        Value value;
    } cases[] = {
        {"bool", Value(true)},
        {"integer", Value(std::int64_t{-9007199254740993})},
        {"double", Value(2.5)},
        {"whole double", Value(3.0)},
        {"tiny double", Value(1e-300)},
        {"string", Value("caf\u00E9 \"quoted\"\n\U0001F600")},
        {"empty string", Value("")},
        {"data", Value(bytes)},
        {"empty data", Value(QByteArray())},
        {"array", Value(UserDefaults::Array{Value("a"), Value(1), Value(false)})},
        {"dictionary", Value(nested)},
        {"looks like data", Value(UserDefaults::Dictionary{{"$data", Value("AAAA")}})},
        {"looks like a wrapper", Value(UserDefaults::Dictionary{{"$dictionary", Value(UserDefaults::Dictionary{})}})},
        {"empty dictionary", Value(UserDefaults::Dictionary{})},
    };
    {
        UserDefaults store(path());
        for (const auto& c : cases) store.setObject(c.key, c.value);
        for (const auto& c : cases) EXPECT_EQ(store.object(c.key), c.value) << c.key;
    }
    UserDefaults relaunched(path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(relaunched.object(c.key), c.value);
    }
}

TEST_F(UserDefaultsTest, TypedCollectionsRoundTrip) {
    using StringLists = std::map<std::string, std::vector<std::string>>;
    using Marks = std::map<std::string, std::map<std::string, std::string>>;
    {
        UserDefaults store(path());
        store.set(UserDefaultsKey::seenFeedLessonIds, std::vector<std::string>{"l1", "l2"});
        store.set(UserDefaultsKey::lessonSeenIntroVideos, StringLists{{"lesson", {"intro", "outro"}}});
        store.set(UserDefaultsKey::lessonSegmentProgress, Marks{{"lesson", {{"speaking", "done"}}}});
        store.set(UserDefaultsKey::lessonSpeakingMaxDrillIndex, std::map<std::string, int>{{"lesson", 4}});
        store.set(UserDefaultsKey::lessonListeningSpeed, 0.75);
        store.set(UserDefaultsKey::localServerUrl, "http://127.0.0.1:8080");
    }
    UserDefaults store(path());
    EXPECT_EQ(store.stringArray(UserDefaultsKey::seenFeedLessonIds), (std::vector<std::string>{"l1", "l2"}));
    EXPECT_EQ(store.value<StringLists>(UserDefaultsKey::lessonSeenIntroVideos),
              (StringLists{{"lesson", {"intro", "outro"}}}));
    EXPECT_EQ(store.value<Marks>(UserDefaultsKey::lessonSegmentProgress), (Marks{{"lesson", {{"speaking", "done"}}}}));
    EXPECT_EQ(store.dictionary<int>(UserDefaultsKey::lessonSpeakingMaxDrillIndex),
              (std::map<std::string, int>{{"lesson", 4}}));
    EXPECT_EQ(store.number(UserDefaultsKey::lessonListeningSpeed), 0.75);
    EXPECT_EQ(store.string(UserDefaultsKey::localServerUrl), "http://127.0.0.1:8080");
    EXPECT_EQ(store.string("localServerUrl"), "http://127.0.0.1:8080") << "catalogue keys are their raw strings";
}

TEST_F(UserDefaultsTest, TypeMismatchReadsAbsent) {
    UserDefaults store(path());
    store.setObject("bool", Value(true));
    store.setObject("int", Value(7));
    store.setObject("double", Value(2.0));
    store.setObject("string", Value("7"));
    store.setObject("data", Value(QByteArray("7")));
    store.setObject("mixed", Value(UserDefaults::Array{Value("a"), Value(1)}));
    store.setObject("map", Value(UserDefaults::Dictionary{{"a", Value("x")}, {"b", Value(1)}}));
    store.setObject("big", Value(std::int64_t{1} << 40));
    const UserDefaults relaunched(path());
    for (const UserDefaults* each : {static_cast<const UserDefaults*>(&store), &relaunched}) {
        const UserDefaults& s = *each;
        EXPECT_EQ(s.integer("bool"), std::nullopt);
        EXPECT_EQ(s.boolean("int"), std::nullopt);
        EXPECT_EQ(s.number("int"), 7.0) << "a double read accepts an integer";
        EXPECT_EQ(s.integer("double"), std::nullopt) << "also after a relaunch";
        EXPECT_EQ(s.number("double"), 2.0);
        EXPECT_EQ(s.integer("string"), std::nullopt);
        EXPECT_EQ(s.string("data"), std::nullopt);
        EXPECT_EQ(s.data("string"), std::nullopt);
        EXPECT_EQ(s.stringArray("mixed"), std::nullopt);
        EXPECT_EQ(s.stringArray("string"), std::nullopt);
        EXPECT_EQ(s.dictionary<std::string>("map"), std::nullopt);
        EXPECT_EQ(s.value<int>("big"), std::nullopt) << "out of range of the asked type";
        EXPECT_EQ(s.value<std::int64_t>("big"), std::int64_t{1} << 40);
        EXPECT_EQ(s.string("missing"), std::nullopt);
    }
}

TEST_F(UserDefaultsTest, RemoveAndContains) {
    UserDefaults store(path());
    store.set("a", true);
    store.set("b", 1);
    EXPECT_TRUE(store.contains("a"));
    store.remove("a");
    store.remove("never stored");
    EXPECT_FALSE(store.contains("a"));
    UserDefaults relaunched(path());
    EXPECT_FALSE(relaunched.contains("a"));
    EXPECT_EQ(relaunched.integer("b"), 1);
}

TEST_F(UserDefaultsTest, BrokenFileStartsEmptyKeepsTheOldFileAndLosesNoLaterWrite) {
    std::string deep(2000, '[');
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"empty", ""},
        {"truncated", "{\"a\": tr"},
        {"array at top", "[1, 2]"},
        {"null at top", "null"},
        {"too deep", "{\"a\":" + deep},
        {"invalid utf-8", "{\"a\": \"\xff\"}"},
        {"binary garbage", std::string("\x00\x01\x02", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path(), c.contents);
        ConsoleCapture console;
        {
            UserDefaults store(path());
            EXPECT_FALSE(store.contains("a"));
            ASSERT_EQ(console.lines.size(), 1u);
            EXPECT_NE(console.lines[0].find("defaults.json"), std::string::npos) << console.lines[0];
            EXPECT_NE(console.lines[0].find("starting empty"), std::string::npos) << console.lines[0];
            EXPECT_EQ(readAll(path().string() + ".corrupted"), c.contents);
            store.set("kept", "yes");
        }
        EXPECT_EQ(UserDefaults(path()).string("kept"), "yes");
    }
}

TEST_F(UserDefaultsTest, UnusableEntriesAreDroppedAndTheRestKept) {
    writeAll(path(), R"({"good": 1, "null": null, "nested null": [1, null], "bad data": {"$data": "@@@"},
                        "huge": 18446744073709551615, "list": ["a"], "data": {"$data": "AAE="}})");
    ConsoleCapture console;
    UserDefaults store(path());
    EXPECT_EQ(store.integer("good"), 1);
    EXPECT_EQ(store.stringArray("list"), std::vector<std::string>{"a"});
    EXPECT_EQ(store.data("data"), QByteArray("\x00\x01", 2));
    for (const char* key : {"null", "nested null", "bad data", "huge"}) EXPECT_FALSE(store.contains(key)) << key;
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("ignored 4"), std::string::npos) << console.lines[0];
}

TEST_F(UserDefaultsTest, NonFiniteNumbersAreRefusedLoudly) {
    UserDefaults store(path());
    store.set("speed", 1.0);
    ConsoleCapture console;
    store.set("speed", std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.number("speed"), 1.0);
    EXPECT_EQ(console.lines.size(), 1u);
}

TEST_F(UserDefaultsTest, WriteIsAtomicAndAFailedSaveKeepsTheOldFile) {
    {
        UserDefaults store(path());
        store.set("a", 1);
        store.set("b", "two");
    }
    // Nothing but the file itself is left behind by a save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});
    const std::string before = readAll(path());
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    UserDefaults store(path());
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ConsoleCapture console;
    store.set("a", 99);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readAll(path()), before) << "the old file is never truncated by a failed save";
    EXPECT_EQ(store.integer("a"), 99) << "the value still reads back in this process";
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("could not save"), std::string::npos);
}

TEST_F(UserDefaultsTest, ASaveThatCannotHappenIsReportedAndTheValueStillReads) {
    // The parent of the file is a plain file: no save can succeed, whoever runs the test.
    const auto blocker = std::filesystem::path(dir.path().toStdString()) / "blocker";
    writeAll(blocker, "x");
    UserDefaults store(blocker / "defaults.json");
    ConsoleCapture console;
    store.set("a", 5);
    EXPECT_EQ(store.integer("a"), 5);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("could not save"), std::string::npos) << console.lines[0];
}

TEST_F(UserDefaultsTest, ADirectoryInPlaceOfTheFileIsSetAside) {
    std::filesystem::create_directory(path());
    ConsoleCapture console;
    UserDefaults store(path());
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("starting empty"), std::string::npos) << console.lines[0];
    store.set("b", 2);
    EXPECT_EQ(UserDefaults(path()).integer("b"), 2);
}

TEST_F(UserDefaultsTest, UnreadableFileIsReportedNotFatal) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    writeAll(path(), R"({"a": 1})");
    QFile::setPermissions(QString::fromStdString(path().string()), QFileDevice::WriteOwner);
    ConsoleCapture console;
    UserDefaults store(path());
    EXPECT_FALSE(store.contains("a"));
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("cannot be read"), std::string::npos) << console.lines[0];
    store.set("b", 2);
    EXPECT_EQ(UserDefaults(path()).integer("b"), 2);
}

TEST_F(UserDefaultsTest, ConcurrentWritersAllLand) {
    UserDefaults store(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 25; ++i) {
                store.set("k" + std::to_string(t) + "_" + std::to_string(i), i);
                (void)store.integer("k0_0");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    UserDefaults relaunched(path());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(relaunched.integer("k" + std::to_string(t) + "_" + std::to_string(i)), i);
}

TEST(UserDefaultsStandard, EraseAllRemovesEveryKey) {
    auto& store = UserDefaults::standard();
    EXPECT_NE(store.filePath().string().find("qttest"), std::string::npos) << "tests never touch real settings";
    for (auto key : allUserDefaultsKeys()) store.set(key, true);
    store.set("macDeviceId", "ID");
    UserDefaults::eraseAll();
    for (auto key : allUserDefaultsKeys()) EXPECT_FALSE(store.contains(key)) << rawValue(key);
    EXPECT_FALSE(store.contains("macDeviceId"));
    EXPECT_FALSE(std::filesystem::exists(store.filePath()));
    EXPECT_FALSE(UserDefaults(store.filePath()).contains("macDeviceId"));
}
}  // namespace user_defaults_tests
