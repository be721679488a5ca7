/*
 * Exercises three sets of free functions that remember lesson state in a defaults store: section
 * progress, intro videos already seen, and the state of the split hub. They are given the store on
 * each call, so a test can write through one store, open a second over the same file and see what
 * lasted. Besides the values read back, the tests pin the stored keys and shapes. They also check
 * that a call which changes nothing writes nothing, by deleting the file and looking whether it
 * returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QTemporaryDir>

#include "Config/LessonProgressTrackers.hpp"

namespace lesson_progress_trackers_tests {
namespace {

using Value = UserDefaults::Value;
using S = LessonSectionType;
namespace Progress = LessonSegmentProgressTracker;
namespace Intros = LessonIntroVideoSeenTracker;
namespace Hub = SplitHubStateTracker;

// Gives each test an empty store over its own temporary file, so no state passes from one test to
// another.
class LessonProgressTrackersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Built here and not in a constructor, so that the folder is checked before a path is made
        // from it.
        store = std::make_unique<UserDefaults>(path());
    }
    std::filesystem::path path() const { return std::filesystem::path(dir.path().toStdString()) / "defaults.json"; }
    // A new store over the same file: what the next launch reads.
    UserDefaults& relaunch() {
        // The old store is destroyed by this assignment, so a reference returned by an earlier
        // call must not be used afterwards.
        store = std::make_unique<UserDefaults>(path());
        return *store;
    }
    // Writes show as the file coming back after it is taken away behind the store's back.
    void forgetFile() { std::filesystem::remove(path()); }
    // Tells of a write only after forgetFile() or while nothing has been stored yet; otherwise the
    // file may remain from an earlier call.
    bool wrote() const { return std::filesystem::exists(path()); }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> store;
};

TEST_F(LessonProgressTrackersTest, NothingStoredReadsAsNothing) {
    // Absence is reported as an empty optional, which keeps it apart from a stored empty text or a
    // zero.
    EXPECT_EQ(Progress::progress(S::shadowing, "l1", *store), std::nullopt);
    EXPECT_FALSE(Progress::hasProgress("l1", *store));
    EXPECT_EQ(Progress::lastTouchedSection("l1", *store), std::nullopt);
    EXPECT_EQ(Progress::speakingMaxDrillIndex("l1", *store), std::nullopt);
    EXPECT_FALSE(Intros::hasSeenIntro(S::guidedInput, "l1", *store));
    EXPECT_FALSE(Intros::hasSeenWelcomeIntro(S::guidedInput, *store));
    EXPECT_FALSE(Hub::isPodcastMode("l1", *store));
    EXPECT_EQ(Hub::lastViewedPartId("l1", *store), std::nullopt);
}

TEST_F(LessonProgressTrackersTest, EveryTrackerSurvivesARelaunchUnderItsKeyAndWireValues) {
    // Two sections of one lesson are set, to show that they share an entry without overwriting
    // each other. The hub state uses another lesson, "l2".
    Progress::setProgress("seg-12", S::guidedInput, "l1", *store);
    Progress::setProgress("3", S::speaking, "l1", *store);
    Progress::setLastTouchedSection(S::guidedInput, "l1", *store);
    Progress::recordSpeakingDrillIndex(4, "l1", *store);
    Intros::markIntroSeen(S::guidedInput, "l1", *store);
    Intros::markWelcomeIntroSeen(S::shadowing, *store);
    Hub::setPodcastMode(true, "l2", *store);
    Hub::setLastViewedPartId("part-3", "l2", *store);

    // From here on reads go through the new store, so the values must have been saved by the calls
    // above.
    UserDefaults& next = relaunch();
    EXPECT_EQ(Progress::progress(S::guidedInput, "l1", next), "seg-12");
    EXPECT_EQ(Progress::progress(S::speaking, "l1", next), "3");
    EXPECT_EQ(Progress::lastTouchedSection("l1", next), S::guidedInput);
    EXPECT_EQ(Progress::speakingMaxDrillIndex("l1", next), 4);
    EXPECT_TRUE(Intros::hasSeenIntro(S::guidedInput, "l1", next));
    EXPECT_TRUE(Intros::hasSeenWelcomeIntro(S::shadowing, next));
    EXPECT_TRUE(Hub::isPodcastMode("l2", next));
    EXPECT_EQ(Hub::lastViewedPartId("l2", next), "part-3");

    // The stored shapes, as the phone client's copy of the same keys holds them.
    using Dictionary = UserDefaults::Dictionary;
    using Array = UserDefaults::Array;
    // Progress is nested by lesson and then by section. Sections are stored under their wire
    // names, such as "guided_input", so changing one would orphan the progress already saved.
    EXPECT_EQ(
        next.object("lessonSegmentProgress"),
        Value(Dictionary{{"l1", Value(Dictionary{{"guided_input", Value("seg-12")}, {"speaking", Value("3")}})}}));
    EXPECT_EQ(next.object("lessonLastTouchedSection"), Value(Dictionary{{"l1", Value("guided_input")}}));
    // The drill index is stored as a number, while the speaking marker above is the text "3".
    EXPECT_EQ(next.object("lessonSpeakingMaxDrillIndex"), Value(Dictionary{{"l1", Value(4)}}));
    // Lesson intros are listed per lesson. The welcome intros and podcast lessons below are flat
    // lists with no lesson level.
    EXPECT_EQ(next.object("lessonSeenIntroVideos"), Value(Dictionary{{"l1", Value(Array{Value("guided_input")})}}));
    EXPECT_EQ(next.object("welcomeTutorialSeenSections"), Value(Array{Value("shadowing")}));
    EXPECT_EQ(next.object("splitHubPodcastModeLessonIds"), Value(Array{Value("l2")}));
    EXPECT_EQ(next.object("splitHubLastViewedPartIds"), Value(Dictionary{{"l2", Value("part-3")}}));
}

TEST_F(LessonProgressTrackersTest, MarkersAreWrittenOnlyWhenTheyChange) {
    Progress::setProgress("a", S::guidedInput, "l1", *store);
    forgetFile();
    // The store still holds "a" in memory after the file is removed, so this call finds nothing to
    // change and leaves the file absent.
    Progress::setProgress("a", S::guidedInput, "l1", *store);
    EXPECT_FALSE(wrote());
    Progress::setProgress("b", S::shadowing, "l1", *store);
    EXPECT_TRUE(wrote());
    EXPECT_EQ(Progress::progress(S::guidedInput, "l1", *store), "a");  // the lesson's other markers stay
    EXPECT_EQ(Progress::progress(S::shadowing, "l1", *store), "b");
    // Markers are texts compared exactly.
    forgetFile();
    // Only the case differs from the stored "b", and that already counts as a change.
    Progress::setProgress("B", S::shadowing, "l1", *store);
    EXPECT_TRUE(wrote());
}

TEST_F(LessonProgressTrackersTest, ClearingMarkers) {
    Progress::setProgress("a", S::guidedInput, "l1", *store);
    Progress::setProgress("b", S::shadowing, "l1", *store);
    Progress::setProgress("c", S::shadowing, "l2", *store);

    forgetFile();
    // Neither a section without a marker nor an unknown lesson is a change, so no write follows.
    Progress::clearProgress(S::speaking, "l1", *store);
    Progress::clearProgress(S::speaking, "none", *store);
    EXPECT_FALSE(wrote());

    // Clearing one section leaves the lesson's other marker, so the lesson still has progress
    // until the next one goes too.
    Progress::clearProgress(S::guidedInput, "l1", *store);
    EXPECT_TRUE(Progress::hasProgress("l1", *store));
    Progress::clearProgress(S::shadowing, "l1", *store);
    EXPECT_FALSE(Progress::hasProgress("l1", *store));
    // Once its last marker is gone the lesson's entry is dropped altogether, not kept as an empty
    // dictionary. Only "l2" remains.
    EXPECT_EQ(relaunch().object("lessonSegmentProgress"),
              Value(UserDefaults::Dictionary{{"l2", Value(UserDefaults::Dictionary{{"shadowing", Value("c")}})}}));
}

TEST_F(LessonProgressTrackersTest, ClearingALessonAlsoForgetsItsLastSection) {
    Progress::setProgress("a", S::guidedInput, "l1", *store);
    Progress::setLastTouchedSection(S::speaking, "l1", *store);
    // This lesson gets a last section but no progress, for the case further down.
    Progress::setLastTouchedSection(S::learn, "l9", *store);
    Progress::clearLesson("l1", *store);
    EXPECT_FALSE(Progress::hasProgress("l1", *store));
    EXPECT_EQ(Progress::lastTouchedSection("l1", *store), std::nullopt);
    // Without progress the last section still goes.
    Progress::clearLesson("l9", *store);
    EXPECT_EQ(Progress::lastTouchedSection("l9", relaunch()), std::nullopt);
    // A lesson with neither writes nothing.
    forgetFile();
    Progress::clearLesson("l5", *store);
    EXPECT_FALSE(wrote());
    // An empty entry of the lesson is still removed.
    store->set("lessonSegmentProgress", UserDefaults::Dictionary{{"l7", Value(UserDefaults::Dictionary{})}});
    forgetFile();
    Progress::clearLesson("l7", *store);
    EXPECT_TRUE(wrote());
    // The lesson's entry is gone, but the outer dictionary stays stored, now empty.
    EXPECT_EQ(store->object("lessonSegmentProgress"), Value(UserDefaults::Dictionary{}));
}

TEST_F(LessonProgressTrackersTest, LastTouchedSectionIsReadStrictly) {
    // Near misses of valid names: an unknown one, the spelling used in code instead of the wire
    // name, a wrong capital and an empty text. None is mapped to a similar section.
    for (const char* stored : {"ai_conversation", "guidedInput", "Speaking", ""}) {
        SCOPED_TRACE(stored);
        store->set("lessonLastTouchedSection", UserDefaults::Dictionary{{"l1", Value(stored)}});
        EXPECT_EQ(Progress::lastTouchedSection("l1", *store), std::nullopt);
    }
    // The setter replaces the unreadable value left by the loop.
    Progress::setLastTouchedSection(S::conversation, "l1", *store);
    EXPECT_EQ(store->object("lessonLastTouchedSection"),
              Value(UserDefaults::Dictionary{{"l1", Value("conversation")}}));
    forgetFile();
    Progress::setLastTouchedSection(S::conversation, "l1", *store);
    EXPECT_FALSE(wrote());
    Progress::clearLastTouchedSection("l1", *store);
    EXPECT_TRUE(wrote());
    forgetFile();
    // The entry is already gone, so clearing it again writes nothing.
    Progress::clearLastTouchedSection("l1", *store);
    EXPECT_FALSE(wrote());
}

TEST_F(LessonProgressTrackersTest, SpeakingDrillIndexOnlyGoesUp) {
    Progress::recordSpeakingDrillIndex(3, "l1", *store);
    EXPECT_TRUE(wrote());
    forgetFile();
    // With 3 recorded, 1 is ignored without a write and 5 replaces it, so going back to an earlier
    // drill does not lose the furthest point.
    Progress::recordSpeakingDrillIndex(1, "l1", *store);
    EXPECT_FALSE(wrote());
    Progress::recordSpeakingDrillIndex(5, "l1", *store);
    EXPECT_TRUE(wrote());
    EXPECT_EQ(Progress::speakingMaxDrillIndex("l1", relaunch()), 5);

    forgetFile();
    // An index has to be above zero to start a record. After 0 and -2 the lesson still has none,
    // and reads as absent and not as zero.
    Progress::recordSpeakingDrillIndex(0, "new", *store);
    Progress::recordSpeakingDrillIndex(-2, "new", *store);
    EXPECT_FALSE(wrote());
    EXPECT_EQ(Progress::speakingMaxDrillIndex("new", *store), std::nullopt);
}

TEST_F(LessonProgressTrackersTest, IntrosSeenKeepFirstSeenOrderAndOneEntryEach) {
    Intros::markIntroSeen(S::shadowing, "l1", *store);
    Intros::markIntroSeen(S::guidedInput, "l1", *store);
    forgetFile();
    // Marking an intro again neither writes nor moves it, so "shadowing" stays ahead of
    // "guided_input" in the list below.
    Intros::markIntroSeen(S::shadowing, "l1", *store);
    EXPECT_FALSE(wrote());
    EXPECT_EQ(
        store->object("lessonSeenIntroVideos"),
        Value(UserDefaults::Dictionary{{"l1", Value(UserDefaults::Array{Value("shadowing"), Value("guided_input")})}}));
    // The same section in another lesson is still unseen, since these marks are kept per lesson.
    EXPECT_FALSE(Intros::hasSeenIntro(S::shadowing, "l2", *store));

    // The welcome list is one for all lessons.
    Intros::markWelcomeIntroSeen(S::shadowing, *store);
    forgetFile();
    Intros::markWelcomeIntroSeen(S::shadowing, *store);
    EXPECT_FALSE(wrote());
    EXPECT_TRUE(Intros::hasSeenWelcomeIntro(S::shadowing, *store));
    EXPECT_FALSE(Intros::hasSeenWelcomeIntro(S::guidedInput, *store));
}

TEST_F(LessonProgressTrackersTest, PodcastModeAddsAtTheEndAndRemovesEveryCopy) {
    // The list is seeded with "l1" twice, a state that setPodcastMode does not produce itself
    // because it skips lessons already listed.
    store->set("splitHubPodcastModeLessonIds", std::vector<std::string>{"l1", "l2", "l1"});
    forgetFile();
    // Turning on a lesson already listed and turning off one that is not are both without effect,
    // so the duplicate also stays for now.
    Hub::setPodcastMode(true, "l1", *store);
    Hub::setPodcastMode(false, "l3", *store);
    EXPECT_FALSE(wrote());
    // Both copies of "l1" go at once, leaving {"l2"}. If one stayed, the lesson would still read
    // as being in podcast mode. Adding "l3" then appends it, giving {"l2", "l3"}.
    Hub::setPodcastMode(false, "l1", *store);
    EXPECT_EQ(store->stringArray("splitHubPodcastModeLessonIds"), (std::vector<std::string>{"l2"}));
    Hub::setPodcastMode(true, "l3", *store);
    EXPECT_EQ(relaunch().stringArray("splitHubPodcastModeLessonIds"), (std::vector<std::string>{"l2", "l3"}));
    // Lesson ids are the caller's text, kept exactly.
    EXPECT_FALSE(Hub::isPodcastMode("L3", *store));
    EXPECT_FALSE(Hub::isPodcastMode("l3 ", *store));

    Hub::setLastViewedPartId("p1", "l1", *store);
    forgetFile();
    // The same part again is no change, while "p2" below replaces "p1", as one part is kept per
    // lesson.
    Hub::setLastViewedPartId("p1", "l1", *store);
    EXPECT_FALSE(wrote());
    Hub::setLastViewedPartId("p2", "l1", *store);
    EXPECT_EQ(Hub::lastViewedPartId("l1", *store), "p2");
}

TEST_F(LessonProgressTrackersTest, AStoredValueOfTheWrongShapeReadsEmptyAndIsReplacedWhole) {
    // The number under "l2" spoils the whole dictionary, so even the well-formed entry of "l1"
    // reads as absent. The next write starts from empty and stores only "l3", and the marker of
    // "l1" is lost with the rest.
    store->set("lessonSegmentProgress",
               UserDefaults::Dictionary{{"l1", Value(UserDefaults::Dictionary{{"guided_input", Value("a")}})},
                                        {"l2", Value(3)}});
    EXPECT_FALSE(Progress::hasProgress("l1", *store));
    EXPECT_EQ(Progress::progress(S::guidedInput, "l1", *store), std::nullopt);
    Progress::setProgress("b", S::speaking, "l3", *store);
    EXPECT_EQ(relaunch().object("lessonSegmentProgress"),
              Value(UserDefaults::Dictionary{{"l3", Value(UserDefaults::Dictionary{{"speaking", Value("b")}})}}));

    struct Case {
        const char* key;
        Value stored;
    };
    // Each key gets a value that is wrong at a different depth: a number kept as text, a text
    // where a list belongs, a list with one element of another type, or the wrong kind of
    // container.
    const std::vector<Case> wrongShapes = {
        {"lessonSpeakingMaxDrillIndex", Value(UserDefaults::Dictionary{{"l1", Value("4")}})},
        {"lessonSeenIntroVideos", Value(UserDefaults::Dictionary{{"l1", Value("guided_input")}})},
        {"welcomeTutorialSeenSections", Value(UserDefaults::Array{Value("shadowing"), Value(1)})},
        {"splitHubPodcastModeLessonIds", Value("l1")},
        {"splitHubLastViewedPartIds", Value(UserDefaults::Array{Value("p1")})},
        {"lessonLastTouchedSection", Value(UserDefaults::Dictionary{{"l1", Value(true)}})},
    };
    // All the values are stored before any is read, so each tracker has to cope with its own key
    // while the others are malformed too.
    for (const auto& c : wrongShapes) store->setObject(c.key, c.stored);
    EXPECT_EQ(Progress::speakingMaxDrillIndex("l1", *store), std::nullopt);
    EXPECT_FALSE(Intros::hasSeenIntro(S::guidedInput, "l1", *store));
    EXPECT_FALSE(Intros::hasSeenWelcomeIntro(S::shadowing, *store));
    EXPECT_FALSE(Hub::isPodcastMode("l1", *store));
    EXPECT_EQ(Hub::lastViewedPartId("l1", *store), std::nullopt);
    EXPECT_EQ(Progress::lastTouchedSection("l1", *store), std::nullopt);
    // The earlier "shadowing" is not rescued from the mixed list. The new list holds only the
    // section marked now.
    Intros::markWelcomeIntroSeen(S::guidedInput, *store);
    EXPECT_EQ(store->object("welcomeTutorialSeenSections"), Value(UserDefaults::Array{Value("guided_input")}));
}

}  // namespace
}  // namespace lesson_progress_trackers_tests
