/*
 * Covers MiniUser, a short user record in which the id and name are required and the rest may be
 * absent. The tests follow it from JSON decoding to the values derived from it, such as activity,
 * lesson progress, minutes and display names, and then to equality, hashing and conversion from a
 * lesson completion. Failure cases start from a complete fixture and change one value, so the
 * reported error can be traced to that change.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonCompletions.hpp"
#include "Models/Users/MiniUser.hpp"
#include "support/RecordTests.hpp"

namespace mini_user_tests {
namespace {

// A fixed moment passed in as the current time, so the results do not depend on the clock.
const Date kNow = DateFormat::makeDate(2025, 3, 7, 12, 0, 0);

}  // namespace

TEST(MiniUser, IdAndNameAreEnough) {
    const auto user = codec::decode<MiniUser>(R"({"id":"l","name":"Lee"})");
    // These are tests for presence, not for value: an optional flag holding false would still
    // count as set and fail here.
    EXPECT_FALSE(user.username || user.profilePictureUrl || user.secondsImmersedToday ||
                 user.didCompleteTodaysAssignment || user.lastActiveAt || user.todaysContent || user.localImageName ||
                 user.lessonProgressStatus || user.lastLessonActivityAt || user.completedToday ||
                 user.freeResponseText || user.freeResponseAudioUrl || user.rowId);
    // Absent members are left out of the JSON instead of being written as null.
    EXPECT_EQ(codec::encode(user), R"({"id":"l","name":"Lee"})");

    const JSONValue full = fixtureValue("contracts/MiniUser.json");
    // edited replaces the value at the given key path; passing nullopt, as in the "no name" row
    // below, removes the key.
    EXPECT_EQ(codec::decode<MiniUser>(edited(full, {"lesson_progress_status"}, "guided_input")).lessonProgressStatus,
              LessonProgressStatus::guidedInput);
    for (const auto& failure : std::vector<DecodeFailure>{
             {"stage in capitals", edited(full, {"lesson_progress_status"}, "SHADOWING"), "dataCorrupted",
              "lessonProgressStatus"},
             {"a section that is no stage", edited(full, {"lesson_progress_status"}, "conversation"), "dataCorrupted",
              "lessonProgressStatus"},
             {"no name", edited(full, {"name"}, std::nullopt), "keyNotFound", "name"},
             {"bad date", edited(full, {"last_active_at"}, "2025-03-07 09:00"), "dataCorrupted", "lastActiveAt"},
             {"bad audio URL", edited(full, {"free_response_audio_url"}, ""), "dataCorrupted", "freeResponseAudioUrl"},
         })
        expectDecodeFailure<MiniUser>(failure);
}

TEST(MiniUser, RecentlyActiveWithinFifteenMinutes) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // The limit of 900 seconds is exclusive: 899.9 seconds ago is active, exactly 900 is not. A
    // time one minute ahead also counts as active, so a device clock that runs slightly fast does
    // no harm. A missing time is never active.
    const std::pair<std::optional<Date>, bool> cases[] = {
        {kNow - milliseconds(899'900), true},
        {kNow - seconds(900), false},
        {kNow + seconds(60), true},
        {std::nullopt, false},
    };
    for (const auto& [lastActive, active] : cases) {
        MiniUser user{.id = "l", .name = "Lee", .lastActiveAt = lastActive, .lastLessonActivityAt = kNow};
        EXPECT_EQ(user.isRecentlyActive(kNow), active);
        // The lesson activity wins when it is set, even if it is not the later time. In the third
        // case lastActiveAt lies a minute after kNow, and the answer is still kNow.
        EXPECT_EQ(user.latestActivityAt(), kNow);
    }
    // Without a lesson activity, lastActiveAt is used instead; with neither there is no result.
    MiniUser idle{.id = "l", .name = "Lee", .lastActiveAt = kNow};
    EXPECT_EQ(idle.latestActivityAt(), kNow);
    EXPECT_FALSE(MiniUser{}.latestActivityAt());
}

TEST(MiniUser, LessonProgressFraction) {
    struct Case {
        std::optional<bool> completedToday;
        std::optional<LessonProgressStatus> status;
        double fraction;
    };
    // A completedToday of true gives 1.0 whatever the stage. Otherwise the stage decides: guided
    // input is 1/6, shadowing 3/6 and speaking 5/6, the midpoints of three equal parts. The
    // completed status without the flag gives 0.0, so the full value comes from the flag and not
    // from the status.
    for (const Case& c :
         {Case{true, LessonProgressStatus::shadowing, 1.0}, Case{std::nullopt, LessonProgressStatus::completed, 0.0},
          Case{std::nullopt, std::nullopt, 0.0}, Case{false, LessonProgressStatus::guidedInput, 1.0 / 6.0},
          Case{false, LessonProgressStatus::shadowing, 0.5},
          Case{std::nullopt, LessonProgressStatus::speaking, 5.0 / 6.0}}) {
        MiniUser user{.lessonProgressStatus = c.status, .completedToday = c.completedToday};
        EXPECT_DOUBLE_EQ(user.lessonProgressFraction(), c.fraction);
    }
}

TEST(MiniUser, MinutesHandlesAndRows) {
    struct Case {
        std::optional<std::int64_t> seconds;
        std::optional<bool> completed;
        std::int64_t minutes;
        bool studied;
    };
    // Minutes are cut down, not rounded: 119 seconds is 1 minute and 59 is 0. Studying needs at
    // least one second or a completed assignment, so {1, false} and {0, true} both count, while
    // {0, false} does not.
    for (const Case& c :
         {Case{119, std::nullopt, 1, true}, Case{59, std::nullopt, 0, true}, Case{std::nullopt, std::nullopt, 0, false},
          Case{1, false, 0, true}, Case{0, false, 0, false}, Case{0, true, 0, true}}) {
        MiniUser user{.secondsImmersedToday = c.seconds, .didCompleteTodaysAssignment = c.completed};
        EXPECT_EQ(user.minutesImmersedToday(), c.minutes);
        EXPECT_EQ(user.hasStudiedToday(), c.studied);
    }
    // An empty username is still a username and is shown as it is. The name is used after reset
    // makes the username absent.
    MiniUser user{.id = "l", .name = "Lee", .username = ""};
    EXPECT_EQ(user.displayHandle(), "");
    user.username.reset();
    EXPECT_EQ(user.displayHandle(), "Lee");
    // The id stands in as the row identifier until a rowId is set.
    EXPECT_EQ(user.rowIdentifier(), "l");
    user.rowId = "row";
    EXPECT_EQ(user.rowIdentifier(), "row");
}

TEST(MiniUser, EqualityTakesEveryMemberAndContentById) {
    const auto a = codec::decode<MiniUser>(testing_support::fixture("contracts/MiniUser.json"));
    auto b = a;
    // Content is compared by its id, so a new title leaves the users equal. The hash has to follow
    // the same rule, which the next check confirms.
    b.todaysContent->title = "Another title";
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<MiniUser>{}(a), std::hash<MiniUser>{}(b));
    // Starting again from a keeps the changes apart, so the difference found below can come from
    // rowId alone.
    b = a;
    b.rowId = "row-other";
    EXPECT_NE(a, b);
    b = a;
    b.todaysContent->id = "mc-2";
    EXPECT_NE(a, b);
}

TEST(MiniUser, FromALearnerOfALessonsCompletions) {
    // The hidden flag is set on purpose: the expected MiniUser has nothing that corresponds to it,
    // so it is dropped in the conversion.
    MiniCompletionUser completion{.id = "c1",
                                  .name = "Ana",
                                  .profilePictureUrl = URL::parse("https://images.tavlio.app/a.jpg"),
                                  .freeResponseText = "My answer",
                                  .freeResponseAudioUrl = URL::parse("https://media.tavlio.app/a.m4a"),
                                  .isHiddenFromOthers = true};
    const MiniUser user = MiniUser::from(completion);
    EXPECT_EQ(user, (MiniUser{.id = "c1",
                              .name = "Ana",
                              .profilePictureUrl = completion.profilePictureUrl,
                              .freeResponseText = "My answer",
                              .freeResponseAudioUrl = completion.freeResponseAudioUrl}));
    EXPECT_FALSE(user.username || user.lastActiveAt || user.lessonProgressStatus);
}

TEST(MiniUser, PreviewSamples) {
    const auto samples = MiniUser::previewSamples();
    ASSERT_EQ(samples.size(), 9u);
    EXPECT_EQ(MiniUser::previewList().size(), 6u);
    // A second call must give equal samples, so a member that takes part in equality cannot be
    // made from a random id or the current time on each call.
    EXPECT_EQ(MiniUser::previewSamples(), samples);
}
}  // namespace mini_user_tests
