/*
 * Holds lessonCard to what it must produce from a TutorLesson: display texts, URLs, counts and the
 * completers to draw. One test converts a lesson stripped of its optional parts and one with them
 * filled in; the other converts the sample lesson once per tag. The conversion is called directly,
 * so no window or service takes part.
 */
#include <gtest/gtest.h>

#include "Mac/Shelves/BareLesson.hpp"
#include "Mac/Shelves/LessonCard.hpp"

namespace lesson_card_tests {
namespace {

MiniCompletionUser completer(const std::string& id, bool picture) {
    MiniCompletionUser user = MiniCompletionUser::preview();
    user.id = id;
    user.name = "Name " + id;
    // Cleared first so that a picture on the sample user cannot leak into a completer meant to
    // have none.
    user.profilePictureUrl.reset();
    if (picture) user.profilePictureUrl = *URL::parse("https://people.example/" + id + ".jpg");
    return user;
}

TEST(LessonCardTest, ACardHoldsWhatTheLessonShows) {
    TutorLesson bare = shelves_tests::withoutPicture(TutorLesson::preview());
    bare.id = "bare";
    bare.tutor.reset();
    bare.completions.reset();
    bare.isCompleted = false;

    TutorLesson full = TutorLesson::preview();
    full.id = "full";
    full.content.thumbnailUrlRaw = "https://images.example/full.jpg";
    full.displayTitleWithNewlines = "One line";
    Tutor tutor;
    tutor.id = "t1";
    tutor.name = "maya";
    tutor.profilePictureUrl = "https://people.example/maya.jpg";
    full.tutor = tutor;
    full.isCompleted = true;
    LessonCompletions completions;
    // Deliberately differs from the five users below: the card's count must come from this total,
    // not from the list's length, and 1 also exercises the singular text.
    completions.totalCompletions = 1;
    // Without a picture a completer is left out; three at most, in the service's order.
    completions.users = {completer("a", true), completer("b", false), completer("c", true), completer("d", true),
                         completer("e", true)};
    full.completions = completions;

    const LessonCard plain = lessonCard(bare);
    EXPECT_EQ(plain.lessonId, "bare");
    // The same title in both forms: the line break becomes a space here and stays in
    // titleWithNewlines.
    EXPECT_EQ(plain.title, "Two Lines");
    EXPECT_EQ(plain.titleWithNewlines, "Two\nLines");
    EXPECT_EQ(plain.subtitle, QString::fromStdString(bare.subtitle()));
    EXPECT_EQ(plain.lengthLabel, QString::fromStdString(bare.lengthLabel()));
    EXPECT_TRUE(plain.thumbnailUrl.isEmpty());
    EXPECT_FALSE(plain.hasTutor);
    EXPECT_TRUE(plain.tutorName.isEmpty());
    EXPECT_TRUE(plain.tutorPictureUrl.isEmpty());
    EXPECT_TRUE(plain.tutorInitial.isEmpty());
    EXPECT_FALSE(plain.isCompleted);
    EXPECT_TRUE(plain.tag.isEmpty());
    // Absent completions count as zero, and zero takes the plural.
    EXPECT_EQ(plain.totalCompletions, 0);
    EXPECT_EQ(plain.completionsText, "0 Completions");
    EXPECT_TRUE(plain.completers.empty());

    const LessonCard card = lessonCard(full, HeroTag::recommended);
    EXPECT_EQ(card.title, "One line");
    EXPECT_EQ(card.thumbnailUrl, QUrl("https://images.example/full.jpg"));
    EXPECT_TRUE(card.hasTutor);
    EXPECT_EQ(card.tutorName, "maya");
    EXPECT_EQ(card.tutorPictureUrl, QUrl("https://people.example/maya.jpg"));
    // The initial keeps the name's own case.
    EXPECT_EQ(card.tutorInitial, "m");
    EXPECT_TRUE(card.isCompleted);
    EXPECT_EQ(card.tag, "RECOMMENDED");
    EXPECT_EQ(card.totalCompletions, 1);
    EXPECT_EQ(card.completionsText, "1 Completion");
    std::vector<QString> shown;
    for (const LessonCardCompleter& person : card.completers) {
        shown.push_back(person.name);
        EXPECT_FALSE(person.url.isEmpty());
    }
    // Filtering comes before the limit: b drops out, leaving a, c, d, e, and the first three stay.
    // Limiting first would give only a and c.
    EXPECT_EQ(shown, (std::vector<QString>{"Name a", "Name c", "Name d"}));
}

TEST(LessonCardTest, EachTagHasItsText) {
    struct Case {
        // Optional so that a card without a tag is a case too, expecting empty text.
        std::optional<HeroTag> tag;
        QString text;
    };
    const std::vector<Case> cases = {
        {std::nullopt, ""},
        {HeroTag::new_, "NEW"},
        {HeroTag::recommended, "RECOMMENDED"},
        {HeroTag::review, "REVIEW"},
    };
    for (const Case& c : cases) EXPECT_EQ(lessonCard(TutorLesson::preview(), c.tag).tag, c.text);
}

}  // namespace
}  // namespace lesson_card_tests
