/*
 * Runs AppGroupStore against real files in a temporary folder and checks both what its getters
 * return and what ends up on disk. The fixture supplies a current file, an older file and an
 * in-memory secret store, and a second open() on the same paths shows what outlived the first
 * store object. Files are planted before the first open(), because opening is when values are
 * carried over from the older file, didMigrateFromSunviGroup is set and an unusable file is set
 * aside. The later tests let several stores write at once, from threads and from child processes
 * started from this same executable.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <qcoro6/qcoro/qcorotask.h>

#include <thread>

#include "Config/UserDefaults.hpp"
#include "Integrations/SecretStore.hpp"
#include "Platform/AppGroup.hpp"
#include "support/Await.hpp"
#include "support/ConsoleCapture.hpp"

namespace app_group_tests {
namespace {

// Turns an asynchronous store call into a plain sequential step. The task has to be moved on,
// since QCoro tasks cannot be copied, and returning the result directly also works for a task of
// void.
template <class T>
T wait(QCoro::Task<T> task) {
    return testing_support::await(std::move(task));
}

// WriteOnly truncates, so a second call replaces the whole file and merges nothing. The QFile
// closes when the helper returns, so the bytes are on disk before a store opens the path. A failed
// ASSERT leaves this helper only; the calling test goes on.
void writeFile(const std::filesystem::path& path, const UserDefaults::Dictionary& values) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(UserDefaults::serialize(values)));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and an empty
// secret store, and QTemporaryDir removes the folder at the end.
class AppGroupTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return folder_.filePath("group.app.tavlio.shared.json").toStdString(); }
    std::filesystem::path olderFile() const { return folder_.filePath("group.app.sunvi.shared.json").toStdString(); }
    // Each call makes a separate store object over the same two paths and the same secrets, and
    // the caller owns it.
    std::unique_ptr<AppGroupStore> open() { return std::make_unique<AppGroupStore>(file(), olderFile(), secrets_); }

    QTemporaryDir folder_;
    // Shared with each store that open() makes, so a test can seed a secret beforehand, look at it
    // directly, and still find it after reopening.
    std::shared_ptr<MemorySecretStore> secrets_ = std::make_shared<MemorySecretStore>();
};

TEST_F(AppGroupTest, CarriesOverOnceWithoutOverwriting) {
    // activeTargetLanguage stands in both files, so the value already in the current file has to
    // win: "korean" stays and "japanese" is dropped. The other two keys exist only in the older
    // file and are copied.
    writeFile(file(), {{"activeTargetLanguage", "korean"}});
    writeFile(olderFile(), {{"activeTargetLanguage", "japanese"},
                            {"daySelection", UserDefaults::Array{1, 3}},
                            {"isFocusGuardEnabled", true}});
    auto store = open();
    EXPECT_EQ(store->string("activeTargetLanguage"), "korean");
    EXPECT_EQ(store->object("daySelection"), UserDefaults::Value(UserDefaults::Array{1, 3}));
    EXPECT_EQ(store->boolean("isFocusGuardEnabled"), true);
    EXPECT_EQ(store->boolean("didMigrateFromSunviGroup"), true);

    // Done once for the group: a key the older file gains later is not carried
    // over.
    writeFile(olderFile(), {{"pendingShareExtensionText", "hello"}});
    // The older file has just been rewritten without this key, so its absence after reopening
    // rests on the removal having reached the current file.
    store->remove("isFocusGuardEnabled");
    auto again = open();
    EXPECT_EQ(again->object("pendingShareExtensionText"), std::nullopt);
    EXPECT_EQ(again->object("isFocusGuardEnabled"), std::nullopt);
}

TEST_F(AppGroupTest, NoOlderFileStillMarksTheCarryOverDone) {
    auto store = open();
    // The mark is set even when there was nothing to copy, so the group counts as carried over
    // from the first open() on.
    EXPECT_EQ(store->boolean("didMigrateFromSunviGroup"), true);
    // Looking for the older file must not create it.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(olderFile().string())) == false);
}

TEST_F(AppGroupTest, TheOlderGroupsTokenGoesToTheSecretStoreNotTheFile) {
    writeFile(olderFile(), {{"widgetRefreshToken", "older-token"}, {"widgetServerUrl", "https://api.example"}});
    auto store = open();
    EXPECT_EQ(wait(store->widgetRefreshToken()), "older-token");
    // The token is absent from the plain values, and the search through the raw bytes below also
    // catches a copy kept under some other key.
    EXPECT_EQ(store->object("widgetRefreshToken"), std::nullopt);
    EXPECT_EQ(store->widgetServerUrl(), "https://api.example");
    QFile shared(QString::fromStdString(file().string()));
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_FALSE(shared.readAll().contains("older-token"));
}

TEST_F(AppGroupTest, ACarriedTokenNeverReplacesOneAlreadyKept) {
    // Seeded before open(), so the carry-over meets a token already kept under the very key it
    // would write.
    wait(secrets_->write("widgetRefreshToken", "current-token"));
    writeFile(olderFile(), {{"widgetRefreshToken", "older-token"}});
    auto store = open();
    EXPECT_EQ(wait(store->widgetRefreshToken()), "current-token");
}

TEST_F(AppGroupTest, WidgetConfigurationSavesReadsAndClearsAlone) {
    auto store = open();
    // An unrelated value, there to show at the end that clearing the widget configuration touches
    // neither it nor the carry-over mark.
    store->set("activeTargetLanguage", "korean");
    wait(store->saveWidgetConfiguration("refresh-1", "api-key", "https://api.example"));
    EXPECT_EQ(wait(store->widgetRefreshToken()), "refresh-1");
    // Reading the secret store directly shows where the token went, which the getter alone would
    // not.
    EXPECT_EQ(secrets_->contents().at("widgetRefreshToken"), "refresh-1");
    EXPECT_EQ(store->widgetApiKey(), "api-key");
    EXPECT_EQ(store->widgetServerUrl(), "https://api.example");
    // A second save has to replace the earlier values, the secret included.
    wait(store->saveWidgetConfiguration("refresh-2", "api-key-2", "https://other.example"));
    EXPECT_EQ(wait(store->widgetRefreshToken()), "refresh-2");
    EXPECT_EQ(store->widgetApiKey(), "api-key-2");

    wait(store->clearWidgetConfiguration());
    EXPECT_EQ(wait(store->widgetRefreshToken()), std::nullopt);
    EXPECT_EQ(store->widgetApiKey(), std::nullopt);
    EXPECT_EQ(store->widgetServerUrl(), std::nullopt);
    EXPECT_EQ(store->string("activeTargetLanguage"), "korean");
    EXPECT_EQ(store->boolean("didMigrateFromSunviGroup"), true);
}

TEST_F(AppGroupTest, AValueOfAnotherTypeReadsAbsent) {
    auto store = open();
    store->set(AppGroup::Keys::widgetServerUrl, 42);
    // One element that is not a string makes the whole array read as absent: completedDays() comes
    // back empty, not with the one good day.
    store->set(AppGroup::Keys::widgetCompletedDays, UserDefaults::Array{"2026-12-01", 3});
    EXPECT_EQ(store->widgetServerUrl(), std::nullopt);
    EXPECT_TRUE(store->completedDays().empty());
}

TEST_F(AppGroupTest, WipeRemovesEverythingAndTheNextOpenCarriesOverAgain) {
    writeFile(olderFile(), {{"daySelection", "weekdays"}});
    auto store = open();
    wait(store->saveWidgetConfiguration("refresh", "key", "https://api.example"));
    store->saveCompletedDays({"2026-12-01"});
    store->set(AppGroup::Keys::dailyPersonalizedTargetLanguageGreetings, UserDefaults::Array{"안녕"});
    // Wiping takes the secret, the plain values and the carry-over mark together. The older file
    // is left alone, which is why "weekdays" can come back below.
    wait(store->wipe());
    EXPECT_EQ(wait(store->widgetRefreshToken()), std::nullopt);
    EXPECT_EQ(store->widgetApiKey(), std::nullopt);
    EXPECT_EQ(store->widgetServerUrl(), std::nullopt);
    EXPECT_TRUE(store->completedDays().empty());
    EXPECT_EQ(store->greetingOfTheDay(), "Previews Greeting");
    EXPECT_EQ(store->object("didMigrateFromSunviGroup"), std::nullopt);
    // The wiped store does not carry over again by itself; it takes a new open(), which finds no
    // mark and treats the older file as it did the first time.
    EXPECT_EQ(store->object("daySelection"), std::nullopt);
    EXPECT_EQ(open()->string("daySelection"), "weekdays");
}

TEST_F(AppGroupTest, CompletedDaysKeepRepetitionsAndReadAsASet) {
    auto store = open();
    store->saveCompletedDays({"2026-12-02", "2026-12-01", "2026-12-02"});
    // The file keeps the three entries in the order given, repeats included. Only completedDays()
    // folds them into a sorted set of two.
    EXPECT_EQ(store->stringArray(AppGroup::Keys::widgetCompletedDays),
              (std::vector<std::string>{"2026-12-02", "2026-12-01", "2026-12-02"}));
    EXPECT_EQ(store->completedDays(), (std::set<std::string>{"2026-12-01", "2026-12-02"}));
}

TEST_F(AppGroupTest, GreetingCyclesThroughTheDaysOfTheMonth) {
    auto store = open();
    EXPECT_EQ(store->greeting(5), "Previews Greeting");
    // An empty list counts like a missing one and gives the fallback text, so there is no cycling
    // over zero entries.
    store->set(AppGroup::Keys::dailyPersonalizedTargetLanguageGreetings, UserDefaults::Array{});
    EXPECT_EQ(store->greeting(5), "Previews Greeting");
    store->set(AppGroup::Keys::dailyPersonalizedTargetLanguageGreetings, UserDefaults::Array{"only"});
    for (int day : {1, 17, 31}) EXPECT_EQ(store->greeting(day), "only");
    store->set(AppGroup::Keys::dailyPersonalizedTargetLanguageGreetings,
               UserDefaults::Array{"g1", "g2", "g3", "g4", "g5", "g6", "g7"});
    // The expected values follow index (day - 1) mod count. With seven greetings day 1 gives 0,
    // day 8 gives 7 mod 7 = 0 and day 31 gives 30 mod 7 = 2, hence g1, g1 and g3.
    EXPECT_EQ(store->greeting(1), "g1");
    EXPECT_EQ(store->greeting(8), "g1");
    EXPECT_EQ(store->greeting(31), "g3");
    // The result depends on the day the test runs, so it checks only that a stored greeting was
    // used in place of the fallback.
    EXPECT_NE(store->greetingOfTheDay(), "Previews Greeting");
}

TEST_F(AppGroupTest, ABrokenFileIsSetAsideAndTheStoreGoesOn) {
    QFile broken(QString::fromStdString(file().string()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{not json");
    // QFile buffers its writes and this one stays in scope, so without the close the store could
    // find the file still empty.
    broken.close();
    auto store = open();
    EXPECT_EQ(store->boolean("didMigrateFromSunviGroup"), true);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file().string()) + ".corrupted"));
    store->set("activeTargetLanguage", "korean");
    // Setting the broken file aside frees its path, so a later write lands there and a new store
    // can read it.
    EXPECT_EQ(open()->string("activeTargetLanguage"), "korean");
}

// A file's bytes as text, so that a failure shows them as such.
std::string contents(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    // A file that cannot be opened gives a text that no test writes, so a comparison fails
    // readably and the file is not mistaken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<no such file>";
}

// Goes around the serializer used by writeFile, so a test can plant exact bytes, and checks that
// none were left unwritten.
void writeBytes(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file the store cannot read whole, a value it cannot hold included, is set aside as it was,
// not read in part and then overwritten by the next write without what it could not read.
TEST_F(AppGroupTest, AFileWithAValueTheStoreCannotHoldIsSetAsideWhole) {
    // Each body is well-formed JSON that pairs a usable activeTargetLanguage with one value the
    // store cannot hold. A reader that kept the good part would return "korean" below, where
    // nullopt is expected. The integer is 2^63, one more than a signed 64-bit number can hold.
    const struct {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"null", R"({"activeTargetLanguage": "korean", "daySelection": null})"},
        {"an integer above 2^63-1", R"({"activeTargetLanguage": "korean", "daySelection": 9223372036854775808})"},
        {"null in an array", R"({"activeTargetLanguage": "korean", "daySelection": [1, null]})"},
        {"null in an object", R"({"activeTargetLanguage": "korean", "daySelection": {"monday": null}})"},
        {"data that is not base64", R"({"activeTargetLanguage": "korean", "daySelection": {"$data": "%%%"}})"},
    };
    const QString path = QString::fromStdString(file().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case set aside, so the comparison below can only match this
        // case's bytes.
        QFile::remove(path + ".corrupted");
        writeBytes(file(), c.body);
        // Has to exist before open(), because the warning is printed during opening.
        ConsoleCapture console;
        auto store = open();
        EXPECT_EQ(contents(file().string() + ".corrupted"), c.body.toStdString());
        EXPECT_TRUE(console.printedStartingWith("⚠️ AppGroup: " + file().string() + " is not usable"));
        EXPECT_EQ(store->string("activeTargetLanguage"), std::nullopt);
        // The path must take new writes after the set-aside, and reopening must find a usable file
        // without disturbing the one set aside.
        store->set("isFocusGuardEnabled", true);
        EXPECT_EQ(open()->boolean("isFocusGuardEnabled"), true);
        EXPECT_EQ(contents(file().string() + ".corrupted"), c.body.toStdString()) << "the set-aside file stays as it was";
    }
}

// A symbolic link in place of the file is read through but never written through: a write
// replaces the link with a file of the store's own and leaves the link's target as it was.
TEST_F(AppGroupTest, AWriteReplacesASymbolicLinkAndLeavesItsTargetAlone) {
    const std::filesystem::path target = folder_.filePath("elsewhere.json").toStdString();
    // With the mark already in the target there is no carry-over left to record, which leaves the
    // set() below as the write under test.
    writeFile(target, {{"activeTargetLanguage", "korean"}, {"didMigrateFromSunviGroup", true}});
    const std::string before = contents(target);
    std::filesystem::create_symlink(target, file());
    auto store = open();
    EXPECT_EQ(store->string("activeTargetLanguage"), "korean");
    store->set("isFocusGuardEnabled", true);
    // is_symlink looks at the path itself and does not follow it, so this tells a replaced link
    // from one that was written through.
    EXPECT_FALSE(std::filesystem::is_symlink(file()));
    EXPECT_EQ(contents(target), before);
    EXPECT_EQ(store->string("activeTargetLanguage"), "korean");
    EXPECT_EQ(store->boolean("isFocusGuardEnabled"), true);
}

// A file larger than any the store writes is refused by its size, before it is read, and set
// aside; the store never writes one that large itself.
TEST_F(AppGroupTest, AFileOverTheSizeLimitIsRefusedAndSetAsideAndNoneIsWritten) {
    // Well-formed JSON of a little over 5 MiB, so its size is the only reason to refuse it.
    const QByteArray huge = R"({"activeTargetLanguage": ")" + QByteArray(5 * 1024 * 1024, 'a') + R"("})";
    writeBytes(file(), huge);
    ConsoleCapture console;
    auto store = open();
    EXPECT_TRUE(console.printedStartingWith("⚠️ AppGroup: " + file().string() + " is not usable (it is larger than 4 MiB"));
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both texts, megabytes long, on a
    // failure.
    EXPECT_TRUE(contents(file().string() + ".corrupted") == huge.toStdString()) << "the file set aside is not the one refused";
    EXPECT_EQ(store->string("activeTargetLanguage"), std::nullopt);

    store->set("activeTargetLanguage", "korean");
    const std::string kept = contents(file());
    // The payload alone is exactly 4 MiB, so the key and the rest of the JSON push the file over
    // the limit. The failed save must leave the earlier file byte for byte as it was.
    store->set(AppGroup::Keys::activeLessonThumbnailData, QByteArray(4 * 1024 * 1024, 'x'));
    EXPECT_TRUE(console.printedStartingWith("❌ AppGroup: could not save " + file().string()));
    EXPECT_EQ(contents(file()), kept);
    EXPECT_EQ(open()->string("activeTargetLanguage"), "korean");
}

// What one process stores, another reads at once, and writes of several never
// lose each other's.
TEST_F(AppGroupTest, StoresOnTheSameFileSeeEachOthersWritesAndLoseNone) {
    auto first = open();
    // Opened before the write, so it cannot have picked the value up while opening and has to
    // notice the change to the file when it reads.
    auto second = open();
    first->set("activeTargetLanguage", "korean");
    EXPECT_EQ(second->string("activeTargetLanguage"), "korean");

    constexpr int kWriters = 4;
    constexpr int kKeys = 10;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop changes it while the threads run; the rest may
        // go by reference, as it outlives the joins.
        writers.emplace_back([&, w] {
            // Each thread has a store of its own, so the writes meet at the file. The 40 keys,
            // w0-0 to w3-9, are all different, so a missing one means that a writer saved over
            // another's change.
            AppGroupStore own(file(), olderFile(), secrets_);
            for (int k = 0; k < kKeys; ++k) own.set("w" + std::to_string(w) + "-" + std::to_string(k), k);
        });
    }
    // Joined before the checks, both so that the writing is over and because destroying a joinable
    // std::thread ends the program.
    for (auto& writer : writers) writer.join();
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k)
            EXPECT_TRUE(first->object("w" + std::to_string(w) + "-" + std::to_string(k))) << w << "-" << k;
}

// The same across processes: this executable started again as writers of the
// shared file.
TEST_F(AppGroupTest, OtherProcessesWritesAreAllKept) {
    constexpr int kProcesses = 3;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < kProcesses; ++p) {
        auto child = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        // The child recognises its role by this variable; without it the child test skips itself.
        environment.insert("TAVLIO_APP_GROUP_CHILD_FILE", QString::fromStdString(file().string()));
        environment.insert("TAVLIO_APP_GROUP_CHILD_OLDER", QString::fromStdString(olderFile().string()));
        environment.insert("TAVLIO_APP_GROUP_CHILD_INDEX", QString::number(p));
        // Inherited shard settings could assign the one filtered test to another shard. The child
        // would then write nothing and still exit with 0.
        environment.remove("GTEST_TOTAL_SHARDS");
        environment.remove("GTEST_SHARD_INDEX");
        child->setProcessEnvironment(environment);
        child->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AppGroupChildProcess.WritesItsKeys"});
        children.push_back(std::move(child));
    }
    for (auto& child : children) {
        // Waiting starts only after all the children have been launched, so that their writes can
        // overlap.
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0) << child->readAll().toStdString();
    }
    auto store = open();
    for (int p = 0; p < kProcesses; ++p)
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(store->integer("p" + std::to_string(p) + "-" + std::to_string(k)), k) << p << "-" << k;
}

TEST(AppGroupChildProcess, WritesItsKeys) {
    const QString file = qEnvironmentVariable("TAVLIO_APP_GROUP_CHILD_FILE");
    if (file.isEmpty()) GTEST_SKIP() << "runs as a child of OtherProcessesWritesAreAllKept";
    // This secret store lives in the child's memory and is not shared with the parent, which does
    // not matter here because only plain values are written.
    AppGroupStore store(file.toStdString(), qEnvironmentVariable("TAVLIO_APP_GROUP_CHILD_OLDER").toStdString(),
                        std::make_shared<MemorySecretStore>());
    const std::string index = qEnvironmentVariable("TAVLIO_APP_GROUP_CHILD_INDEX").toStdString();
    // The names must match those the parent looks up: index 1 and k = 4 give "p1-4" with the value
    // 4.
    for (int k = 0; k < 10; ++k) store.set("p" + index + "-" + std::to_string(k), k);
}

TEST(AppGroupIdentifiers, GroupNamesAndTheDayFormatter) {
    EXPECT_TRUE(AppGroup::identifier().starts_with("group."));
    EXPECT_TRUE(AppGroup::olderIdentifier().starts_with("group."));
    EXPECT_NE(AppGroup::identifier(), AppGroup::olderIdentifier());
    EXPECT_EQ(AppGroup::Keys::didMigrateFromSunviGroup, "didMigrateFromSunviGroup");
    EXPECT_EQ(AppGroup::Keys::widgetCompletedDays, "widgetCompletedDays");
    // Parsing and printing have to agree on the time zone, or the day could come back shifted by
    // one.
    EXPECT_EQ(AppGroup::dayFormatter().string(*AppGroup::dayFormatter().date("2026-12-14")), "2026-12-14");
}

}  // namespace
}  // namespace app_group_tests
