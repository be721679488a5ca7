/*
 * Decodes AccountData from JSON bodies made by editing one full snapshot, and checks what a
 * removed, null, mistyped or unknown key does to the result. The table in members() ties each wire
 * key to its rule and to checks on the decoded account, and the first three tests loop over it. A
 * new snapshot key therefore needs both a value in fullSnapshot() and a row in that table. Later
 * tests cover errors inside nested records, key spelling and the preview object, and the last one
 * compares AppFlowState values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Models/Account/AccountData.hpp"
#include "Models/Account/AppFlowState.hpp"
#include "support/RecordTests.hpp"

namespace account_data_tests {
namespace {

// Makes a list of exactly one element, which is why the table expects a size of 1 for allTracks,
// tutors and exploreRegions in the full snapshot.
JSONValue array(JSONValue element) { return JSONValue(JSONValue::Array{std::move(element)}); }

// A snapshot with every member present, made of the member records' own full fixtures.
JSONValue fullSnapshot() {
    JSONValue snapshot(JSONValue::Object{});
    snapshot["user"] = fixtureValue("users/user_full.json");
    snapshot["language_profile"] = fixtureValue("users/language_profile_full.json");
    snapshot["all_categories_organized"] = fixtureValue("content/categories_tree.json");
    snapshot["all_tracks"] = array(fixtureValue("contracts/ContentTrack.json"));
    snapshot["community_activity"] = fixtureValue("contracts/CommunityActivity.json");
    snapshot["tutors"] = array(fixtureValue("lessons/tutor_full.json"));
    snapshot["supported_content_languages"] = codec::parseJSON(R"(["korean","english"])");
    snapshot["active_learners"] = fixtureValue("contracts/ActiveLearnersResponse.json");
    snapshot["explore_regions"] = array(fixtureValue("contracts/ExploreRegion.json"));
    snapshot["current_week"] = fixtureValue("contracts/API.Content.WeeklyContentResponse.json");
    snapshot["current_course"] = fixtureValue("contracts/API.Courses.CourseDetailResponse.json");
    snapshot["rewind_first_page"] = fixtureValue("contracts/RewindWeeksResponse.json");
    snapshot["daily_assignments"] = fixtureValue("contracts/API.Content.DailyAssignmentsResponse.json");
    snapshot["live_session"] = fixtureValue("contracts/LiveSession.json");
    // Both live session members use the same fixture, so their presence checks alone cannot tell
    // them apart. KeyMatrix does: it drops one key at a time and expects the other member to stay
    // present.
    snapshot["recent_live_session"] = fixtureValue("contracts/LiveSession.json");
    snapshot["live_session_review_prompt"] = fixtureValue("contracts/LiveClassroomReviewPrompt.json");
    snapshot["feed"] = fixtureValue("contracts/API.Lessons.LessonsFeedResponse.json");
    snapshot["journey"] = fixtureValue("contracts/JourneyState.json");
    return snapshot;
}

// Lets two records be compared by the JSON they encode to; the table uses it to match a fallback
// against the record's own empty() value.
JSONValue encoded(const auto& value) { return codec::encodeToValue(value); }

// Decides what a missing or null key does: required fails the decode, defaulted leaves an empty
// value in the member, and optional leaves the member without a value. A value of the wrong type
// fails under all three.
enum class Rule { required, defaulted, optional };

// One row of the table. The two spellings are kept apart because a body is edited by its wire key
// while an error path uses the member's name: all_tracks is reported as allTracks.
struct Member {
    const char* key;   // on the wire
    const char* name;  // the member, as a decoding error names it
    Rule rule;
    // For a defaulted or optional member: whether the decoded snapshot holds the fallback (the
    // empty value, or nothing). For every member: whether it holds the full fixture's value.
    std::function<bool(const AccountData&)> fellBack;
    // Looks at content from the fixture where it can, such as an id or a list that is not empty,
    // so a member that silently fell back is not taken for a decoded one.
    std::function<bool(const AccountData&)> present;
};

// The snapshot's key matrix: what each member does when its key is missing or null.
const std::vector<Member>& members() {
    using A = const AccountData&;
    // Built once and shared by the tests. Required rows carry nullptr for fellBack, and calling an
    // empty std::function throws, so a loop must check the rule before it calls that check.
    static const std::vector<Member> table = {
        {"user", "user", Rule::required, nullptr, [](A a) { return a.user.id == "user-1"; }},
        {"language_profile", "languageProfile", Rule::required, nullptr,
         [](A a) { return !a.languageProfile.id.empty(); }},
        {"all_categories_organized", "allCategoriesOrganized", Rule::required, nullptr,
         [](A a) { return !a.allCategoriesOrganized.topics.empty(); }},
        {"all_tracks", "allTracks", Rule::defaulted, [](A a) { return a.allTracks.empty(); },
         [](A a) { return a.allTracks.size() == 1; }},
        {"community_activity", "communityActivity", Rule::required, nullptr,
         [](A a) { return !a.communityActivity.users.empty(); }},
        {"tutors", "tutors", Rule::defaulted, [](A a) { return a.tutors.empty(); },
         [](A a) { return a.tutors.size() == 1; }},
        {"supported_content_languages", "supportedContentLanguages", Rule::defaulted,
         [](A a) { return a.supportedContentLanguages.empty(); },
         [](A a) {
             // Vector equality also checks the order, which has to match the list written in
             // fullSnapshot().
             return a.supportedContentLanguages == std::vector<Language>{Language::korean(), Language::english()};
         }},
        {"active_learners", "activeLearners", Rule::optional, [](A a) { return !a.activeLearners; },
         [](A a) { return a.activeLearners && !a.activeLearners->users.empty(); }},
        {"explore_regions", "exploreRegions", Rule::optional, [](A a) { return !a.exploreRegions; },
         [](A a) { return a.exploreRegions && a.exploreRegions->size() == 1; }},
        {"current_week", "currentWeek", Rule::defaulted,
         [](A a) { return encoded(a.currentWeek) == encoded(API::Content::WeeklyContentResponse::empty()); },
         [](A a) { return a.currentWeek.week && a.currentWeek.lessons && a.currentWeek.welcomeLesson; }},
        {"current_course", "currentCourse", Rule::optional, [](A a) { return !a.currentCourse; },
         [](A a) { return a.currentCourse && a.currentCourse->currentLessonId == "lesson-4"; }},
        {"rewind_first_page", "rewindFirstPage", Rule::defaulted,
         [](A a) {
             return a.rewindFirstPage.weeks.empty() && !a.rewindFirstPage.hasMore && !a.rewindFirstPage.nextOffset;
         },
         [](A a) { return !a.rewindFirstPage.weeks.empty(); }},
        {"daily_assignments", "dailyAssignments", Rule::defaulted,
         [](A a) { return encoded(a.dailyAssignments) == encoded(API::Content::DailyAssignmentsResponse::empty()); },
         [](A a) { return a.dailyAssignments.assignments.size() == 1; }},
        {"live_session", "liveSession", Rule::optional, [](A a) { return !a.liveSession; },
         [](A a) { return a.liveSession.has_value(); }},
        {"recent_live_session", "recentLiveSession", Rule::optional, [](A a) { return !a.recentLiveSession; },
         [](A a) { return a.recentLiveSession.has_value(); }},
        {"live_session_review_prompt", "liveSessionReviewPrompt", Rule::optional,
         [](A a) { return !a.liveSessionReviewPrompt; },
         [](A a) { return a.liveSessionReviewPrompt && a.liveSessionReviewPrompt->classroomId == "classroom-3"; }},
        {"feed", "feed", Rule::optional, [](A a) { return !a.feed; },
         [](A a) { return a.feed && !a.feed->lessons.empty(); }},
        {"journey", "journey", Rule::optional, [](A a) { return !a.journey; },
         [](A a) { return a.journey.has_value(); }},
    };
    return table;
}

}  // namespace

TEST(AccountData, TheFullSnapshotDecodesEveryMember) {
    const auto account = codec::decode<AccountData>(fullSnapshot().serialized());
    // Keeps the table in step with the snapshot: a row dropped by mistake would otherwise just go
    // untested in the loops.
    ASSERT_EQ(members().size(), 18u);
    for (const auto& member : members()) {
        SCOPED_TRACE(member.key);
        EXPECT_TRUE(member.present(account));
    }
}

// Edits one key at a time in an otherwise full snapshot, so a failure or fallback can come only
// from that key. Each row goes through three bodies: key missing, key null, and a number in its
// place.
TEST(AccountData, KeyMatrix) {
    const JSONValue full = fullSnapshot();
    for (const auto& member : members()) {
        SCOPED_TRACE(member.key);
        for (const bool asNull : {false, true}) {
            SCOPED_TRACE(asNull ? "null" : "missing");
            // An empty optional makes edited() remove the key, while an optional holding a default
            // JSONValue writes null there.
            const std::string body = edited(full, {member.key}, asNull ? std::optional(JSONValue()) : std::nullopt);
            if (member.rule == Rule::required) {
                // Both forms fail for a required member, but with different kinds: keyNotFound
                // when the key is absent and valueNotFound when it is null.
                expectDecodeFailure<AccountData>(
                    {member.key, body, asNull ? "valueNotFound" : "keyNotFound", member.name});
                // Nothing was decoded, and a required row has no fellBack to call.
                continue;
            }
            const auto account = codec::decode<AccountData>(body);
            EXPECT_TRUE(member.fellBack(account));
            // Every other member is untouched.
            for (const auto& other : members()) {
                // This compares pointers, not text. It works because both rows come from the same
                // static table; keys taken from elsewhere would need a string comparison.
                if (other.key != member.key) {
                    EXPECT_TRUE(other.present(account)) << other.key;
                }
            }
        }
        // A value of the wrong JSON type fails the whole snapshot, fallback or not.
        try {
            (void)codec::decode<AccountData>(edited(full, {member.key}, JSONValue(7LL)));
            // Reached only if the decode did not throw. No member of the snapshot is a plain
            // number, so 7 is the wrong type for every row.
            ADD_FAILURE() << "a number decoded as " << member.key;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << error.debugDescription();
            // Must stop the test here, because front() on an empty path is undefined.
            ASSERT_FALSE(error.context().codingPath.empty());
            EXPECT_EQ(error.context().codingPath.front().stringValue, member.name);
        }
    }
}

// Builds the smallest body that decodes and checks all the fallbacks together, where KeyMatrix
// checks them one by one.
TEST(AccountData, OnlyTheFourRequiredMembersDecode) {
    JSONValue minimal(JSONValue::Object{});
    const JSONValue full = fullSnapshot();
    // Chosen by rule, so a member that becomes required is added here as soon as its row says so.
    for (const auto& member : members())
        if (member.rule == Rule::required) minimal[member.key] = full.asObject().at(member.key);
    const auto account = codec::decode<AccountData>(minimal.serialized());
    for (const auto& member : members()) {
        SCOPED_TRACE(member.key);
        if (member.rule == Rule::required) {
            EXPECT_TRUE(member.present(account));
        } else {
            EXPECT_TRUE(member.fellBack(account));
        }
    }
}

// A fallback covers a key that is missing or null, not a value that is there but malformed. Each
// row gives a body, the expected error kind and the expected path, whose steps are joined by
// arrows: removing the id of the first tutor gives "tutors → Index 0 → id". The last row fails at
// the root, so its path is empty.
TEST(AccountData, PresentButBrokenMembersFailTheSnapshot) {
    const JSONValue full = fullSnapshot();
    for (const auto& failure : std::vector<DecodeFailure>{
             // A current week its own decoder rejects does not fall back to the empty week.
             {"current week with a broken week", edited(full, {"current_week", "week"}, JSONValue("week-1")),
              "typeMismatch", "currentWeek → week"},
             {"a tutor without an id", edited(full, {"tutors", "0", "id"}, std::nullopt), "keyNotFound",
              "tutors → Index 0 → id"},
             {"an unknown content language", edited(full, {"supported_content_languages", "0"}, JSONValue(5LL)),
              "typeMismatch", "supportedContentLanguages → Index 0"},
             {"daily assignments without their list", edited(full, {"daily_assignments", "assignments"}, std::nullopt),
              "keyNotFound", "dailyAssignments → assignments"},
             {"not an object", "[]", "typeMismatch", ""},
         })
        expectDecodeFailure<AccountData>(failure);
}

TEST(AccountData, ListsAndUnknownKeys) {
    const JSONValue full = fullSnapshot();
    // An empty list of explore regions is present, unlike a missing one.
    const auto withEmptyRegions =
        codec::decode<AccountData>(edited(full, {"explore_regions"}, JSONValue(JSONValue::Array{})));
    // Stops the test if the optional is empty, since the next line dereferences it.
    ASSERT_TRUE(withEmptyRegions.exploreRegions);
    EXPECT_TRUE(withEmptyRegions.exploreRegions->empty());

    // Keys the snapshot does not name are ignored, and a member's camel-case key is accepted.
    JSONValue other = full;
    other["home_layout_version"] = JSONValue(3LL);
    // The value is copied before the old key is erased; the other way round there would be nothing
    // left to copy.
    other["languageProfile"] = other["language_profile"];
    // With both spellings present, the decode could succeed through the usual key and prove
    // nothing about the camel-case one.
    other.asObject().erase("language_profile");
    const auto account = codec::decode<AccountData>(other.serialized());
    // The same fixture decoded on its own gives the expected id, so the test does not repeat the
    // fixture's content.
    EXPECT_EQ(account.languageProfile.id,
              codec::decode<LanguageProfile>(fixture("users/language_profile_full.json")).id);
}

TEST(AccountData, PreviewHoldsTheSamplesAndNothingOptional) {
    const AccountData& preview = AccountData::preview();
    // Equal addresses show that preview() returns one shared object rather than a new one each
    // time. A test that needs a variant has to change a copy.
    EXPECT_EQ(&preview, &AccountData::preview());
    EXPECT_EQ(preview.user.id, User::preview().id);
    EXPECT_EQ(preview.languageProfile.id, LanguageProfile::preview().id);
    ASSERT_EQ(preview.allTracks.size(), 1u);
    ASSERT_EQ(preview.tutors.size(), 1u);
    EXPECT_EQ(preview.tutors.front().id, Tutor::previewEnglish().id);
    EXPECT_TRUE(preview.communityActivity.users.empty());
    EXPECT_TRUE(preview.supportedContentLanguages.empty());
    EXPECT_TRUE(preview.rewindFirstPage.weeks.empty());
    // These are the eight members the table marks as optional. A single one with a value makes the
    // whole expression true.
    EXPECT_FALSE(preview.activeLearners || preview.exploreRegions || preview.currentCourse || preview.liveSession ||
                 preview.recentLiveSession || preview.liveSessionReviewPrompt || preview.feed || preview.journey);
}

// Two states are equal when they are the same case, whatever data they carry. Code that compares
// states will therefore not notice a changed account or catalogue.
TEST(AppFlowState, EqualityFollowsTheCaseAlone) {
    AccountData other = AccountData::preview();
    other.user.id = "someone-else";
    const auto catalogue = codec::decode<Onboarding>(fixture("contracts/Onboarding.json"));
    struct Case {
        AppFlowState a, b;
        bool equal;
        std::string_view description;
    };
    // The two loggedIn states hold different user ids and still match, and so do onboarding with
    // and without a catalogue. Onboarding and onboardingVideos carry the same empty value and
    // still differ, because the case is what counts.
    const Case cases[] = {
        {AppFlowState::loading(), AppFlowState::loading(), true, "loading"},
        {AppFlowState::auth(), AppFlowState::loading(), false, "auth"},
        {AppFlowState::loggedIn(AccountData::preview()), AppFlowState::loggedIn(other), true, "loggedIn"},
        {AppFlowState::onboarding(catalogue), AppFlowState::onboarding(std::nullopt), true, "onboarding"},
        {AppFlowState::onboarding(std::nullopt), AppFlowState::onboardingVideos(std::nullopt), false, "onboarding"},
        {AppFlowState::onboardingVideos(catalogue), AppFlowState::onboardingVideos(catalogue), true,
         "onboardingVideos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description));
        // The description column belongs to the left state only; where the two differ, the right
        // one is not checked against it.
        EXPECT_EQ(c.a.description(), c.description);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Checked both ways round, so a comparison that depends on which state stands on the left
        // would fail.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
    // Equality ignores the attached data, but the state still has to keep it: the changed id comes
    // back out.
    EXPECT_EQ(AppFlowState::loggedIn(other).accountData()->user.id, "someone-else");
    EXPECT_TRUE(AppFlowState::onboarding(catalogue).onboardingCatalogue().has_value());
    // Asking a state of another case for an account gives an empty optional, so callers must check
    // before they dereference it.
    EXPECT_FALSE(AppFlowState::auth().accountData().has_value());
}
}  // namespace account_data_tests
