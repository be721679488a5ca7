/*
 * Supplies sample tutors, places, lessons and feeds, some decoded from embedded JSON and the
 * others put together in code. Helpers in the unnamed namespace give references to the decoded
 * samples, while the public functions return copies, so a caller may change what it gets. Larger
 * samples are built from smaller ones: the feed takes both lessons and the completions, the week
 * takes the short lesson, and the region takes the map lesson. These calls have to run one way,
 * because a function-local static must not lead back to itself while it is being built.
 */
#include "Models/Lessons/LessonPreviews.hpp"

#include "Models/EmbeddedSamples.hpp"
#include "Models/RecordCodings.hpp"
#include "Embedded/LessonPreviewSamples.hpp"

namespace {

// The described member names decide which JSON keys are read, so renaming one here means changing
// the sample text too.
struct TutorSamples {
    Tutor tutorEnglish;
    Tutor tutorKorean;
};
BOOST_DESCRIBE_STRUCT(TutorSamples, (), (tutorEnglish, tutorKorean))

struct PlaceSamples {
    Place place;
    MapLesson mapLesson;
    ExploreRegion exploreRegion;
};
BOOST_DESCRIBE_STRUCT(PlaceSamples, (), (place, mapLesson, exploreRegion))

const TutorSamples& tutors() {
    return EmbeddedSamples::decodedOnce<TutorSamples>(Embedded::LessonPreviewSamples::tutors);
}
const LessonCompletions& sampleCompletions() {
    return EmbeddedSamples::decodedOnce<LessonCompletions>(Embedded::LessonPreviewSamples::completions);
}
const PlaceSamples& places() {
    return EmbeddedSamples::decodedOnce<PlaceSamples>(Embedded::LessonPreviewSamples::places);
}

}  // namespace

namespace LessonPreviews {

Tutor tutorEnglish() { return tutors().tutorEnglish; }
Tutor tutorKorean() { return tutors().tutorKorean; }

Place place() { return places().place; }
MapLesson mapLesson() { return places().mapLesson; }

ExploreRegion exploreRegion() {
    // The change is made to a copy, so the decoded region keeps the lessons it came with.
    ExploreRegion region = places().exploreRegion;
    region.lessons = {mapLesson()};
    return region;
}

TutorLesson lesson() {
    static const TutorLesson sample = [] {
        TutorLesson lesson;
        lesson.content = ContentItem::sampleKoreanFoodShort();
        lesson.id = "preview-lesson";
        lesson.tutorId = "preview-tutor";
        // Copied from the content set above, which must therefore be assigned first for the two
        // ids to agree.
        lesson.contentId = lesson.content.id;
        lesson.displayTitleWithNewlines = "Spicy Rice Cakes\nat Home";
        return lesson;
    }();
    return sample;
}

TutorLesson lessonFull() {
    static const TutorLesson sample = [] {
        TutorLesson lesson;
        lesson.content = ContentItem::sampleOrvekWeek1Day1();
        lesson.id = "preview-lesson-full";
        lesson.tutorId = "preview-tutor-english";
        lesson.tutor = tutorEnglish();
        lesson.contentId = lesson.content.id;
        lesson.displayTitleWithNewlines = "A Morning at\nthe Bakery";
        lesson.dayNumber = 1;
        lesson.introVideoUrl = "https://media.tavlio.app/lessons/orvek/week-1/day-1-intro.mp4";
        lesson.sections =
            std::vector<LessonSection>{{.type = "guided_input"}, {.type = "shadowing"}, {.type = "conversation"}};
        return lesson;
    }();
    return sample;
}

LessonCompletions completions() { return sampleCompletions(); }

API::Lessons::LessonsFeedResponse feed() {
    API::Lessons::LessonsFeedResponse feed;
    TutorLesson first = lessonFull();
    // The lesson held here is a copy, so lessonFull() itself stays without completions.
    first.completions = completions();
    // Both ids are copied now because first is moved into the list before the shelves are filled.
    const std::string firstId = first.id;
    const std::string secondId = lesson().id;
    feed.lessons = {std::move(first), lesson()};
    feed.shelves = API::Lessons::FeedShelves{.hero = {firstId},
                                             .new_ = {secondId},
                                             .recent = {firstId},
                                             .tutorRow = {},
                                             .heroTags = std::map<std::string, std::string>{{firstId, "recommended"}}};
    return feed;
}

TutorWeek week() {
    // The start date is taken on the first call and then kept, even if the day changes while the
    // program runs.
    static const TutorWeek sample{.id = "preview-week",
                                  .tutorId = "preview-tutor",
                                  .weekNumber = 1,
                                  .title = "Everyday Korean",
                                  .startsOn = LocalDay::today(),
                                  .lessons = {lesson()}};
    return sample;
}

RewindWeek rewindWeek() {
    static const RewindWeek sample{
        .id = "preview-rewind-week", .weekNumber = 2, .startsOn = {2026, 4, 13}, .title = "Last Week's Theme"};
    return sample;
}

}  // namespace LessonPreviews
