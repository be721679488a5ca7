/*
 * Checks how one learner's completion becomes the flat row that the list shows. One test fills in
 * a learner, compares the row field by field, then does the same with a learner who has almost
 * nothing. The other hands in a place beside the learner and checks the flags that tell how the
 * row stands in the list. No window, player or server takes part, so a failure points at the
 * conversion itself.
 */
#include <gtest/gtest.h>

#include "Mac/Completions/CompletionRow.hpp"

namespace completion_row_tests {
namespace {

MiniCompletionUser learner(std::string id, std::string name) {
    MiniCompletionUser user;
    user.id = std::move(id);
    user.name = std::move(name);
    return user;
}

TEST(CompletionRowTest, ARowHoldsWhatItsLearnerAnsweredAndDid) {
    using S = LessonSectionType;
    MiniCompletionUser full = learner("u1", "mo ra");
    full.profilePictureUrl = URL::parse("https://cdn.example/avatars/u1.png");
    full.freeResponseText = "맛있어요";
    full.freeResponseAudioUrl = URL::parse("https://cdn.example/r/1.m4a");
    // Seven entries in mixed order, shadowing twice, must give four icons: learn and listen drop
    // out and the repeat collapses.
    full.completedSections = {S::conversation, S::learn, S::shadowing, S::guidedInput, S::shadowing, S::listen,
                              S::speaking};
    full.isHiddenFromOthers = true;

    const CompletionRow row = completionRow(full);
    EXPECT_EQ(row.userId, "u1");
    EXPECT_EQ(row.name, "mo ra");
    EXPECT_EQ(row.initials, "MR");
    EXPECT_EQ(row.profilePictureUrl, QUrl("https://cdn.example/avatars/u1.png"));
    EXPECT_EQ(row.writtenAnswer, QString::fromUtf8("맛있어요"));
    EXPECT_EQ(row.audioUrl, QUrl("https://cdn.example/r/1.m4a"));
    EXPECT_TRUE(row.hasAnswer);
    EXPECT_TRUE(row.isHiddenFromOthers);
    // Learn and listen never show; the rest in the sheet's order, each once.
    EXPECT_EQ(row.sectionIcons, (QStringList{"play-fill", "microphone-fill", "chat-circle-text-fill", "talk"}));
    // No place was passed, so these three keep their defaults.
    EXPECT_FALSE(row.isSelf);
    EXPECT_FALSE(row.isLast);
    EXPECT_FALSE(row.isPlaying);

    MiniCompletionUser emptyText = learner("u2", "Empty text");
    // The text is set but empty, which differs from unset: hasAnswer has to look at the content,
    // not just at whether a value is there.
    emptyText.freeResponseText = "";
    emptyText.completedSections = {S::learn, S::listen};
    const CompletionRow bare = completionRow(emptyText);
    EXPECT_TRUE(bare.profilePictureUrl.isEmpty());
    EXPECT_TRUE(bare.writtenAnswer.isEmpty());
    EXPECT_TRUE(bare.audioUrl.isEmpty());
    EXPECT_FALSE(bare.hasAnswer) << "an empty text is no answer";
    EXPECT_TRUE(bare.sectionIcons.isEmpty());
}

TEST(CompletionRowTest, TheSheetSaysWhereARowStands) {
    MiniCompletionUser recorded = learner("r", "Recorded");
    recorded.freeResponseAudioUrl = URL::parse("https://cdn.example/r/r.m4a");
    MiniCompletionUser written = learner("w", "Written");
    written.freeResponseText = "hello";
    // Each case pairs a place with the flags expected back. They differ only in the last one,
    // where isPlaying goes in true and comes out false because that learner has no recording.
    const struct {
        const MiniCompletionUser* user;
        CompletionRowPlace place;
        bool self, last, playing;
    } cases[] = {
        {&recorded, {}, false, false, false},
        {&recorded, {.isSelf = true}, true, false, false},
        {&recorded, {.isLast = true}, false, true, false},
        {&recorded, {.isPlaying = true}, false, false, true},
        // Only a recording plays.
        {&written, {.isSelf = true, .isLast = true, .isPlaying = true}, true, true, false},
    };
    for (const auto& c : cases) {
        const CompletionRow row = completionRow(*c.user, c.place);
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(row.isSelf, c.self);
        EXPECT_EQ(row.isLast, c.last);
        EXPECT_EQ(row.isPlaying, c.playing);
    }
}

}  // namespace
}  // namespace completion_row_tests
