/*
 * Checks the community activity record: decoding a page of learners, the lists derived from it,
 * the copies made when a page is appended or a completion recorded, and the styled line with the
 * count. It ends with the equality of FullUser. Operations that change the list return a new
 * record and leave the old one as it was. The recently active state is measured against a time
 * passed in by the caller, so the tests use a fixed moment. The line tests share the translation
 * provider, which is cleared at the end.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Users/CommunityActivity.hpp"
#include "support/RecordTests.hpp"

namespace community_activity_tests {
namespace {

// A fixed moment instead of the clock, so that "30 minutes ago" gives the same result on each run.
const Date kNow = DateFormat::makeDate(2025, 3, 7, 12, 0, 0);

// Members not named here keep their defaults. A learner made without a time has never been seen
// active, and tests set the completion members themselves.
MiniUser learner(std::string id, std::optional<Date> lastActive = std::nullopt) {
    return MiniUser{.id = std::move(id), .name = "L", .lastActiveAt = lastActive};
}

std::vector<std::string> ids(const std::vector<MiniUser>& users) {
    std::vector<std::string> result;
    for (const auto& user : users) result.push_back(user.id);
    return result;
}

MiniContentItem content() { return MiniContentItem::preview(); }

}  // namespace

TEST(CommunityActivity, Decoding) {
    const JSONValue full = fixtureValue("contracts/CommunityActivity.json");
    const auto activity = codec::decode<CommunityActivity>(full.serialized());
    EXPECT_EQ(activity.users.size(), 2u);
    EXPECT_EQ(activity.totalCompletedToday, 17);
    EXPECT_EQ(activity.nextOffset, 20);
    // A null offset and a missing one both mean there is no next offset. The has_more flag has no
    // such default and must be present.
    EXPECT_FALSE(codec::decode<CommunityActivity>(edited(full, {"next_offset"}, nullptr)).nextOffset);
    EXPECT_FALSE(codec::decode<CommunityActivity>(edited(full, {"next_offset"}, std::nullopt)).nextOffset);
    EXPECT_TRUE(codec::decode<CommunityActivity>(edited(full, {"users"}, JSONValue::array())).users.empty());
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no more-flag", edited(full, {"has_more"}, std::nullopt), "keyNotFound", "hasMore"},
             {"bad learner", edited(full, {"users", "1", "name"}, std::nullopt), "keyNotFound",
              "users \u2192 Index 1 \u2192 name"},
         })
        expectDecodeFailure<CommunityActivity>(failure);
}

TEST(CommunityActivity, EmptyAndPreview) {
    // Asked for twice, to show that the second call gives an empty record just like the first.
    for (int i = 0; i < 2; ++i) {
        const auto empty = CommunityActivity::empty();
        EXPECT_TRUE(empty.users.empty());
        EXPECT_EQ(empty.totalCompletedToday, 0);
        EXPECT_FALSE(empty.nextOffset || empty.hasMore);
    }
    EXPECT_EQ(CommunityActivity::preview().users.size(), 3u);
    EXPECT_EQ(CommunityActivity::preview().totalCompletedToday, 3);
}

TEST(CommunityActivity, DerivedLists) {
    using std::chrono::minutes;
    // Four learners for two lists: a has not completed and has no activity time, b has completed
    // and is active right now, c was active 30 minutes ago and d one minute ago. Completion is
    // left unset for c and d.
    auto notCompleted = learner("a");
    notCompleted.didCompleteTodaysAssignment = false;
    auto completed = learner("b", kNow);
    completed.didCompleteTodaysAssignment = true;
    const auto inactive = learner("c", kNow - minutes(30));
    const auto active = learner("d", kNow - minutes(1));
    const CommunityActivity activity{{notCompleted, completed, inactive, active}, 5, std::nullopt, false};

    // Activity alone decides here, so b is listed although already done. One minute ago is recent
    // enough, 30 minutes is not, and a learner without a time is left out.
    EXPECT_EQ(ids(activity.recentlyActiveUsers(kNow)), (std::vector<std::string>{"b", "d"}));
    // The recently active learner moves to the front; the others keep their order.
    EXPECT_EQ(ids(activity.notYetCompletedUsers(kNow)), (std::vector<std::string>{"d", "a", "c"}));
}

TEST(CommunityActivity, StudiedTodayNeedsMoreThanOneSecondAndContent) {
    // Content is set here too, so the single second is the one thing that keeps this learner out.
    // The next learner, with two seconds, gets in.
    auto oneSecond = learner("one");
    oneSecond.secondsImmersedToday = 1;
    oneSecond.todaysContent = content();
    auto twoSeconds = learner("two");
    twoSeconds.secondsImmersedToday = 2;
    twoSeconds.todaysContent = content();
    // Completing the assignment does not replace the content: without it this learner is left out.
    auto completedWithoutContent = learner("done");
    completedWithoutContent.didCompleteTodaysAssignment = true;
    auto completedWithPicture = learner("pictured");
    // No seconds are set here, so completion together with content is enough to be listed.
    completedWithPicture.didCompleteTodaysAssignment = true;
    completedWithPicture.todaysContent = content();
    completedWithPicture.profilePictureUrl = URL::parse("https://images.tavlio.app/a.jpg");
    const CommunityActivity activity{
        {oneSecond, twoSeconds, completedWithoutContent, completedWithPicture}, 0, std::nullopt, false};
    // "pictured" comes before "two" although it was added last, so the result does not follow the
    // order of the input.
    EXPECT_EQ(ids(activity.studiedTodayUsers()), (std::vector<std::string>{"pictured", "two"}));
}

TEST(CommunityActivity, AppendingAPage) {
    // The current list already holds "a" twice, so the test covers repeats within the list, within
    // the new page and between the two.
    const CommunityActivity current{{learner("a"), learner("b"), learner("a")}, 7, 20, true};
    auto repeated = learner("b");
    repeated.name = "Second B";
    const auto merged = current.appending({repeated, learner("c"), learner("c"), learner("d")}, std::nullopt, false);
    // Seven entries, a b a followed by b c c d, become four: each id keeps the place where it was
    // first seen.
    EXPECT_EQ(ids(merged.users), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(merged.users[1].name, "L");  // the first occurrence wins
    // The total stays that of the current record, while the offset and the more-flag come from the
    // arguments, where no offset replaces the old 20.
    EXPECT_EQ(merged.totalCompletedToday, 7);
    EXPECT_FALSE(merged.nextOffset);
    EXPECT_FALSE(merged.hasMore);
    EXPECT_EQ(current.users.size(), 3u);  // the record itself never changes
}

TEST(CommunityActivity, RecordingACompletion) {
    const CommunityActivity current{{learner("a"), learner("b"), learner("a")}, 7, 20, true};
    auto again = learner("a");
    again.completedToday = true;
    const auto listed = current.recordingCompletion(again);
    // The learner is already listed, so the new version takes the place of the old entries and the
    // repeated "a" disappears. The total stays 7: a listed learner is not counted again. The
    // paging members are carried over.
    EXPECT_EQ(ids(listed.users), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(listed.users[0].completedToday, true);
    EXPECT_EQ(listed.totalCompletedToday, 7);
    EXPECT_EQ(listed.nextOffset, 20);
    EXPECT_TRUE(listed.hasMore);

    const auto fresh = current.recordingCompletion(learner("z"));
    // An unlisted learner goes to the front and raises the total from 7 to 8. The repeated "a"
    // stays this time, since just entries with the new learner's id are replaced.
    EXPECT_EQ(ids(fresh.users), (std::vector<std::string>{"z", "a", "b", "a"}));
    EXPECT_EQ(fresh.totalCompletedToday, 8);
}

TEST(CommunityActivity, StudiedTodayLine) {
    struct Case {
        std::int64_t count;
        const char* text;
        std::size_t boldAt;
        std::size_t boldLength;
    };
    // The plural "s" appears for counts above 1, so 0, 1 and -3 all read "other". The bold part
    // covers the number as printed: 4 characters for 1234, and 2 for -3 because the minus sign
    // belongs to it.
    for (const Case& c : {Case{0, "0 other studied today", 0, 1}, Case{1, "1 other studied today", 0, 1},
                          Case{2, "2 others studied today", 0, 1}, Case{1234, "1234 others studied today", 0, 4},
                          Case{-3, "-3 other studied today", 0, 2}}) {
        const CommunityActivity activity{{}, c.count, std::nullopt, false};
        const StyledText line = activity.studiedTodayText(15);
        EXPECT_EQ(line.text, c.text);
        // The size passed in, 15, is used for the whole line and for the bold number alike;
        // weight, colour and opacity set them apart.
        EXPECT_EQ(line.style, (TextStyle{15, TextStyle::Weight::regular, "white", 0.5}));
        ASSERT_EQ(line.ranges.size(), 1u);
        EXPECT_EQ(line.ranges[0].offset, c.boldAt);
        EXPECT_EQ(line.ranges[0].length, c.boldLength);
        EXPECT_EQ(line.ranges[0].style, (TextStyle{15, TextStyle::Weight::bold, "AccentColor", 1.0}));
    }
}

TEST(CommunityActivity, StudiedTodayLineInATranslation) {
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        // The key has two placeholders: %lld takes the count and %@ the plural ending. For a count
        // of 3 the ending is "s", also in a translation, which is why "Lernende" comes out as
        // "Lernendes".
        if (key == "%lld other%@ studied today" && table == "Localizable") return "Heute %lld Lernende%@, Top 3";
        return std::nullopt;
    });
    const StyledText line = CommunityActivity{{}, 3, std::nullopt, false}.studiedTodayText(12);
    // Only the first occurrence of the digits is styled.
    EXPECT_EQ(line.text, "Heute 3 Lernendes, Top 3");
    ASSERT_EQ(line.ranges.size(), 1u);
    // "Heute " takes six characters, so the number starts at offset 6. The 3 after "Top" stays
    // plain.
    EXPECT_EQ(line.ranges[0].offset, 6u);
    EXPECT_EQ(line.ranges[0].length, 1u);

    Localization::setProvider([](std::string_view, std::string_view) -> std::optional<std::string> {
        // A translation without a placeholder for the count. There are no digits to find in it, so
        // the line has no bold range and is still returned.
        return "Several others studied today";
    });
    EXPECT_TRUE((CommunityActivity{{}, 3, std::nullopt, false}.studiedTodayText(12).ranges.empty()));
    // Clears the second provider as well, which answers for all keys and tables and would turn
    // later texts into this sentence.
    Localization::setProvider({});
}

TEST(FullUser, EqualByTheUsersAndProfilesIds) {
    const auto a = codec::decode<FullUser>(testing_support::fixture("contracts/FullUser.json"));
    auto b = a;
    // Changes content on both halves of the record but neither id, so the two must still be equal.
    b.user.givenName = "Other";
    b.languageProfile.level = LanguageLevel::beginner;
    EXPECT_EQ(a, b);
    b.languageProfile.id = "profile-2";
    EXPECT_NE(a, b);
    // Starts again from the original, so that the user's id is the one difference and the
    // profile's id is shown to count on its own.
    b = a;
    b.user.id = "user-2";
    EXPECT_NE(a, b);

    const JSONValue full = fixtureValue("contracts/FullUser.json");
    expectDecodeFailure<FullUser>(
        {"no profile", edited(full, {"language_profile"}, std::nullopt), "keyNotFound", "languageProfile"});
    // The error of the nested record comes through with its kind, and the path leads from the user
    // down to the refused member.
    expectDecodeFailure<FullUser>(
        {"bad user", edited(full, {"user", "platform"}, "web"), "dataCorrupted", "user \u2192 platform"});
    const FullUser preview = FullUser::preview();
    EXPECT_EQ(preview.user, User::preview());
    EXPECT_EQ(preview.languageProfile, LanguageProfile::preview());
}
}  // namespace community_activity_tests
