/*
 * Tests the list of learners who completed a lesson, together with its total count. A learner
 * decodes leniently where sections and the hidden flag are absent or a section name is unknown,
 * but strictly for addresses and JSON types, and one bad learner fails the list. The remaining
 * tests cover what the list does after decoding: its id, the order for display, and upsert(),
 * which changes the users and the count in place. The count is a field of its own and need not
 * match the number of users.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonCompletions.hpp"
#include "support/RecordTests.hpp"

namespace lesson_completions_tests {
namespace {

// Builds a learner with just an id, a fixed name and, if asked, a picture.
MiniCompletionUser learner(std::string id, bool withPicture) {
    MiniCompletionUser user{.id = std::move(id), .name = "N"};
    // The address is built from user.id because the id parameter has already been moved from.
    if (withPicture) user.profilePictureUrl = URL::parse("https://cdn.tavlio.app/u/" + user.id + ".jpg");
    return user;
}

// Reduces a list to its ids so that the order can be compared at a glance.
std::vector<std::string> ids(const std::vector<MiniCompletionUser>& users) {
    std::vector<std::string> out;
    for (const auto& user : users) out.push_back(user.id);
    return out;
}

TEST(MiniCompletionUser, MissingOrNullSectionsAndFlagGiveTheirDefaults) {
    // Absent keys and explicit nulls must end in the same learner, and both defaults are then
    // written out.
    for (const char* body : {R"({"id":"u","name":"A"})",
                             R"({"id":"u","name":"A","completed_sections":null,"is_hidden_from_others":null})"}) {
        auto user = codec::decode<MiniCompletionUser>(body);
        EXPECT_TRUE(user.completedSections.empty()) << body;
        EXPECT_FALSE(user.isHiddenFromOthers) << body;
        // No answer and no picture: exactly the id, the name, the sections and the flag.
        EXPECT_EQ(codec::encode(user),
                  R"({"id":"u","name":"A","completed_sections":[],"is_hidden_from_others":false})");
    }
}

TEST(MiniCompletionUser, SectionNamesAreReadLeniently) {
    auto user = codec::decode<MiniCompletionUser>(
        R"({"id":"u","name":"A","completed_sections":["guided_input","ai_conversation","juggling","speaking","speaking"]})");
    // Five names give four sections: "ai_conversation" is read as conversation, "juggling" is
    // dropped, and the repeated "speaking" stays twice, in order.
    EXPECT_EQ(user.completedSections,
              (std::vector<LessonSectionType>{LessonSectionType::guidedInput, LessonSectionType::conversation,
                                              LessonSectionType::speaking, LessonSectionType::speaking}));
    // The older spelling is not kept on output, so decoding and encoding can change the names as
    // well as shorten the list.
    EXPECT_EQ(codec::encodeToValue(user)["completed_sections"],
              codec::parseJSON(R"(["guided_input","conversation","speaking","speaking"])"));
}

TEST(MiniCompletionUser, MalformedLearnersFail) {
    const JSONValue base = fixtureValue("contracts/MiniCompletionUser.json");
    // Leniency covers unknown names, not wrong types: a 3 in the list fails the learner with its
    // position in the path. An unparsable address is an error too, while a null picture, checked
    // below, means none.
    const std::vector<DecodeFailure> cases = {
        {"picture not a URL", edited(base, {"profile_picture_url"}, "http://[x"), "dataCorrupted", "profilePictureUrl",
         "Invalid URL string: http://[x"},
        {"recording not a URL", edited(base, {"free_response_audio_url"}, "http://[x"), "dataCorrupted",
         "freeResponseAudioUrl"},
        {"sections not a list", edited(base, {"completed_sections"}, "guided_input"), "typeMismatch",
         "completedSections"},
        {"a section not a text", edited(base, {"completed_sections", "1"}, 3), "typeMismatch",
         "completedSections \u2192 Index 1"},
        {"flag as text", edited(base, {"is_hidden_from_others"}, "true"), "typeMismatch", "isHiddenFromOthers"},
        {"no name", edited(base, {"name"}, std::nullopt), "keyNotFound", "name"},
        {"null id", edited(base, {"id"}, nullptr), "valueNotFound", "id"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<MiniCompletionUser>(failure);
    EXPECT_FALSE(codec::decode<MiniCompletionUser>(edited(base, {"profile_picture_url"}, nullptr)).profilePictureUrl);
}

TEST(LessonCompletions, OneBadLearnerOrAMissingListFailsTheWhole) {
    const JSONValue base = fixtureValue("contracts/LessonCompletions.json");
    const std::vector<DecodeFailure> cases = {
        {"no users", edited(base, {"users"}, std::nullopt), "keyNotFound", "users"},
        {"count as text", edited(base, {"total_completions"}, "42"), "typeMismatch", "totalCompletions"},
        {"bad picture", edited(base, {"users", "1", "profile_picture_url"}, "http://[x"), "dataCorrupted",
         "users \u2192 Index 1 \u2192 profilePictureUrl"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<LessonCompletions>(failure);
}

// The id joins the total count and the first learner's id, or "empty" when there are no learners.
// Here the count is 5 with two users listed, giving "5-abc". Changing a later learner leaves the
// id as it was, so an equal id does not mean equal contents.
TEST(LessonCompletions, Identity) {
    EXPECT_EQ(LessonCompletions::empty().id(), "0-empty");
    LessonCompletions five{5, {learner("abc", false), learner("zzz", true)}};
    EXPECT_EQ(five.id(), "5-abc");
    five.users[1].id = "other";
    EXPECT_EQ(five.id(), "5-abc");
}

TEST(LessonCompletions, PicturedLearnersAndTheSignedInUserComeFirst) {
    LessonCompletions completions{4,
                                  {learner("A", false), learner("B", true), learner("C", false), learner("D", true)}};
    // B and D have pictures, and C joins them as the signed-in user. Both groups keep their
    // original order, so C lands between B and D, not at the very front, and A comes last.
    EXPECT_EQ(ids(completions.orderedUsers(std::string("C"))), (std::vector<std::string>{"B", "C", "D", "A"}));
    EXPECT_EQ(ids(completions.orderedUsers(std::nullopt)), (std::vector<std::string>{"B", "D", "A", "C"}));
    // Ids are matched by exact case, so "c" finds nobody and the order is the same as with no
    // signed-in user.
    EXPECT_EQ(ids(completions.orderedUsers(std::string("c"))), (std::vector<std::string>{"B", "D", "A", "C"}));
    // orderedUsers() returns a new order and leaves the stored list alone.
    EXPECT_EQ(ids(completions.users), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(LessonCompletions, UpsertReplacesInPlaceOrAddsInFront) {
    LessonCompletions completions{2, {learner("a", false), learner("b", false), learner("c", false)}};
    MiniCompletionUser answered = learner("b", true);
    answered.freeResponseText = "네!";
    // The id "b" is already listed, so that entry is replaced where it stands and the count stays
    // at 2, even though three users are listed.
    completions.upsert(answered);
    EXPECT_EQ(completions.totalCompletions, 2);
    EXPECT_EQ(ids(completions.users), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(completions.users[1], answered);
    // An unknown id goes to the front and raises the count by one, from 2 to 3.
    completions.upsert(learner("new", false));
    EXPECT_EQ(completions.totalCompletions, 3);
    EXPECT_EQ(ids(completions.users), (std::vector<std::string>{"new", "a", "b", "c"}));

    LessonCompletions none = LessonCompletions::empty();
    none.upsert(learner("x", false));
    EXPECT_EQ(none.totalCompletions, 1);
    // At the largest value the count stays put when a learner is added, since going past it would
    // be signed overflow, which is undefined in C++.
    LessonCompletions full{std::numeric_limits<std::int64_t>::max(), {}};
    full.upsert(learner("x", false));
    EXPECT_EQ(full.totalCompletions, std::numeric_limits<std::int64_t>::max());
}

TEST(LessonCompletions, EqualityFollowsTheOrderOfLearners) {
    LessonCompletions a{2, {learner("a", false), learner("b", true)}};
    // The same two learners in the other order make a different value, so a reordered list counts
    // as a change.
    LessonCompletions b{2, {learner("b", true), learner("a", false)}};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, LessonCompletions(a));
    EXPECT_EQ(LessonCompletions::preview().totalCompletions, 3);
    EXPECT_EQ(LessonCompletions::preview().users, std::vector<MiniCompletionUser>{MiniCompletionUser::preview()});
    EXPECT_EQ(MiniCompletionUser::preview().id, "preview-user");
}

}  // namespace
}  // namespace lesson_completions_tests
