/*
 * Checks the tutor lesson record: how it decodes and encodes, and what it derives for display,
 * such as playback sources, question order, estimated length, the section to resume, localized
 * titles and schedule labels. Strictness and defaults are tested by editing a full fixture, while
 * most derived values start from a minimal lesson on which a test sets just the fields it needs.
 * Tests that depend on the time zone or preferred languages set that process-wide state before
 * computing any date or text.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "support/IntroLanguage.hpp"
#include "support/RecordTests.hpp"
#include "support/TimeZoneScope.hpp"

namespace tutor_lesson_tests {

using testing_support::introIn;

namespace {

// A lesson without optional keys of its own. Other tests rely on its details: the captions are
// listed out of time order (s1 starts at 10, s2 at 2.5), the level is beginner, the video lasts
// 150 seconds, and the last character closes the lesson object, which nestedParts() cuts off.
const char* kBare = R"({"id":"l","tutor_id":"t","content_id":"c","content":{"id":"c",
    "source_url":"https://www.youtube.com/watch?v=abcdefghijk","source_type":"youtube","level":"beginner",
    "language":"korean","duration_seconds":150,"categories":[],"caption_segments":[
      {"id":"s1","text":"a","start_time":10,"end_time":11},{"id":"s2","text":"b","start_time":2.5,"end_time":3}],
    "user_interaction":{"is_favorited":false,"watch_progress_seconds":0,"did_finish":false}}})";

TutorLesson bare() { return codec::decode<TutorLesson>(kBare); }

// Takes section types as text, so a test can also list kinds that LessonSectionType doesn't cover.
// An empty list gives a lesson whose sections are present but empty, unlike bare(), where they are
// absent.
TutorLesson withSections(std::vector<std::string> types) {
    TutorLesson lesson = bare();
    lesson.sections = std::vector<LessonSection>{};
    for (auto& type : types) lesson.sections->push_back(LessonSection{.type = std::move(type)});
    return lesson;
}

// The completed sections keep the order given here, which lets a test list them in another order
// than the lesson does.
LessonProgress progress(std::optional<LessonSectionType> current, std::vector<LessonSectionType> completed) {
    LessonProgress value;
    value.id = "p";
    value.userId = "u";
    value.tutorLessonId = "l";
    value.currentSection = current;
    value.completedSections = std::move(completed);
    return value;
}

// A chain of lessons, each holding the next as its one part.
std::string nestedParts(int depth) {
    std::string body;
    const std::string lesson(kBare);
    // Drops the closing brace of the bare lesson and opens a parts list in its place. Each level
    // later closes with "]}", so depth 1 gives one lesson holding one bare lesson, and depth 0
    // gives the bare lesson alone.
    const std::string open = lesson.substr(0, lesson.size() - 1) + R"(,"parts":[)";
    for (int i = 0; i < depth; ++i) body += open;
    body += lesson;
    for (int i = 0; i < depth; ++i) body += "]}";
    return body;
}

using S = LessonSectionType;

// ---------------------------------------------------------------------------------------------
// The record

TEST(TutorLesson, TitleAndFlagsDefault) {
    const JSONValue base = fixtureValue("lessons/tutor_lesson_full.json");
    // A missing title and a null one take the same default, and that default is then written out
    // like a real title.
    for (const auto& body : {edited(base, {"title"}, std::nullopt), edited(base, {"title"}, nullptr)}) {
        auto lesson = codec::decode<TutorLesson>(body);
        EXPECT_EQ(lesson.displayTitleWithNewlines, "no_title");
        EXPECT_EQ(lesson.displayTitle(), "no_title");
        EXPECT_EQ(codec::encodeToValue(lesson)["title"], JSONValue("no_title"));
    }
    // An empty title is a value of its own and must not be replaced by the default.
    EXPECT_EQ(codec::decode<TutorLesson>(edited(base, {"title"}, "")).displayTitleWithNewlines, "");
    for (const char* flag : {"is_completed", "is_review_lesson", "is_welcome", "is_draft"}) {
        SCOPED_TRACE(flag);
        // The flag is first set to true, so a false after removing or nulling it can come from the
        // default alone, whatever the fixture holds.
        JSONValue on = codec::parseJSON(edited(base, {flag}, true));
        EXPECT_EQ(codec::encodeToValue(codec::decode<TutorLesson>(edited(on, {flag}, std::nullopt)))[flag],
                  JSONValue(false));
        EXPECT_EQ(codec::encodeToValue(codec::decode<TutorLesson>(edited(on, {flag}, nullptr)))[flag],
                  JSONValue(false));
    }
}

TEST(TutorLesson, NothingIsLenient) {
    const JSONValue base = fixtureValue("lessons/tutor_lesson_full.json");
    // Flags may be missing or null, but a value of the wrong type is an error, unlike the
    // drills-only mark of an explanation. Failures inside nested records report the whole path:
    // list entries as "Index 0", entries of the question map by their key, here cq-1.
    const std::vector<DecodeFailure> cases = {
        {"completed as text", edited(base, {"is_completed"}, "true"), "typeMismatch", "isCompleted"},
        {"draft as text", edited(base, {"is_draft"}, "true"), "typeMismatch", "isDraft"},
        {"no content", edited(base, {"content"}, std::nullopt), "keyNotFound", "content"},
        {"content without level", edited(base, {"content", "level"}, std::nullopt), "keyNotFound",
         "content \u2192 level"},
        {"null content id", edited(base, {"content_id"}, nullptr), "valueNotFound", "contentId"},
        {"day as text", edited(base, {"day_number"}, "3"), "typeMismatch", "dayNumber"},
        {"a part without id", edited(base, {"parts", "0", "id"}, std::nullopt), "keyNotFound",
         "parts \u2192 Index 0 \u2192 id"},
        {"bad completer picture", edited(base, {"completions", "users", "0", "profile_picture_url"}, "http://[x"),
         "dataCorrupted", "completions \u2192 users \u2192 Index 0 \u2192 profilePictureUrl"},
        {"place without latitude", edited(base, {"place", "latitude"}, std::nullopt), "keyNotFound",
         "place \u2192 latitude"},
        {"question without prompt", edited(base, {"comprehension_questions", "cq-1", "prompt"}, std::nullopt),
         "keyNotFound", "comprehensionQuestions \u2192 cq-1 \u2192 prompt"},
        {"not an object", "[]", "typeMismatch", ""},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<TutorLesson>(failure);
}

TEST(TutorLesson, ABareLessonWritesItsNineKeysAndNoNull) {
    const JSONValue encoded = codec::encodeToValue(bare());
    // Five of these keys are not in the source text: the title and the four flags are filled in by
    // decoding and then written out.
    EXPECT_EQ(testing_support::keysOf(encoded),
              (std::vector<std::string>{"content", "content_id", "id", "is_completed", "is_draft", "is_review_lesson",
                                        "is_welcome", "title", "tutor_id"}));
    // Searches the whole text, so a null written by the nested content or its captions would fail
    // as well.
    EXPECT_EQ(encoded.serialized().find("null"), std::string::npos);
}

TEST(TutorLesson, PartsNestToAnyDepthTheDecoderAllows) {
    // Depth 3 makes four lessons in a chain. The checks walk down to the innermost one, the only
    // one without parts, and find its two captions intact.
    auto lesson = codec::decode<TutorLesson>(nestedParts(3));
    ASSERT_TRUE(lesson.parts && lesson.parts->size() == 1);
    ASSERT_TRUE((*lesson.parts)[0].parts);
    EXPECT_TRUE((*(*(*lesson.parts)[0].parts)[0].parts)[0].content.captionSegments.size() == 2);
    auto again = codec::decode<TutorLesson>(codec::encode(lesson));
    EXPECT_EQ(codec::encode(again), codec::encode(lesson));
    // Deep chains decode without exhausting the stack while the parser allows their depth...
    EXPECT_NO_THROW((void)codec::decode<TutorLesson>(nestedParts(240)));
    // ...and past the decoder's depth limit fail cleanly as corrupted data.
    for (int depth : {300, 5000})
        testing_support::expectDecodeFailure<TutorLesson>(
            {"depth " + std::to_string(depth), nestedParts(depth), "dataCorrupted", "", "not valid JSON"});
}

TEST(TutorLesson, DisplayTitleShowsLineFeedsAsBlanks) {
    TutorLesson lesson = bare();
    // Line feeds at the start, doubled in the middle and at the end show that each one becomes
    // exactly one blank, with no trimming or merging.
    lesson.displayTitleWithNewlines = "\nAt the\n\nmarket\n";
    EXPECT_EQ(lesson.displayTitle(), " At the  market ");
}

TEST(TutorLesson, CompletionsOrEmpty) {
    TutorLesson lesson = bare();
    // A lesson without completions still answers with a usable empty value, so callers need no
    // check for absence. Once completions are set, they are returned as they are.
    EXPECT_EQ(lesson.completionsOrEmpty(), LessonCompletions::empty());
    EXPECT_EQ(lesson.completionsOrEmpty().id(), "0-empty");
    lesson.completions = LessonCompletions{5, {MiniCompletionUser{.id = "abc", .name = "A"}}};
    EXPECT_EQ(lesson.completionsOrEmpty(), *lesson.completions);
}

TEST(TutorLesson, PlaybackSources) {
    struct Case {
        std::optional<std::string> url;
        std::optional<std::string> playbackId;
        std::optional<PlaybackSource> source;
    };
    const std::string address = "https://cdn.tavlio.app/v.mp4";
    // The address decides whether there is a source at all: if it is absent, empty or unparsable,
    // a playback id alone gives nothing. With a good address, a non-empty id selects the mux
    // source, and an empty or absent id falls back to the address.
    const std::vector<Case> cases = {
        {std::nullopt, "p", std::nullopt},
        {"", "p", std::nullopt},
        {"http://[x", "p", std::nullopt},
        {address, "", PlaybackSource::url(*URL::parse(address))},
        {address, std::nullopt, PlaybackSource::url(*URL::parse(address))},
        {address, "p", PlaybackSource::mux("p")},
    };
    for (const Case& c : cases) {
        TutorLesson lesson = bare();
        // The intro, outro and conversation starter get the same pair, so one table covers all
        // three. That alone wouldn't notice a method reading another's fields, hence the separate
        // lesson after the loop.
        lesson.introVideoUrl = lesson.outroVideoUrl = lesson.conversationStarterVideoUrl = c.url;
        lesson.introVideoMuxPlaybackId = lesson.outroVideoMuxPlaybackId = lesson.conversationStarterVideoMuxPlaybackId =
            c.playbackId;
        EXPECT_EQ(lesson.introPlaybackSource(), c.source);
        EXPECT_EQ(lesson.outroPlaybackSource(), c.source);
        EXPECT_EQ(lesson.conversationStarterPlaybackSource(), c.source);
    }
    // Each source reads its own pair.
    TutorLesson lesson = bare();
    lesson.outroVideoUrl = address;
    EXPECT_FALSE(lesson.introPlaybackSource());
    EXPECT_TRUE(lesson.outroPlaybackSource());
}

TEST(TutorLesson, QuestionsFollowTheVideo) {
    TutorLesson lesson = bare();
    EXPECT_TRUE(lesson.orderedComprehensionQuestions().empty());
    auto question = [](std::string id, std::string segment) {
        return ComprehensionQuestion{.id = std::move(id), .captionSegmentId = std::move(segment)};
    };
    // The map iterates as a, b, c, but the order wanted is by caption start: c points at s2 (2.5),
    // a at s1 (10), and b at a segment the lesson doesn't have, which puts it last. The ids differ
    // from the map keys so that the result shows which question was returned.
    lesson.comprehensionQuestions = std::map<std::string, ComprehensionQuestion>{
        {"a", question("late", "s1")}, {"b", question("unknown", "nowhere")}, {"c", question("early", "s2")}};
    std::vector<std::string> order;
    for (const auto& q : lesson.orderedComprehensionQuestions()) order.push_back(q.id);
    EXPECT_EQ(order, (std::vector<std::string>{"early", "late", "unknown"}));
}

TEST(TutorLesson, SortedByDayNumberIsStableAndPutsMissingDaysLast) {
    auto day = [](std::string id, std::optional<std::int64_t> number) {
        TutorLesson lesson = bare();
        lesson.id = std::move(id);
        lesson.dayNumber = number;
        return lesson;
    };
    // The two lessons of day 3 keep their input order, a before d. The lesson without a day isn't
    // placed after the one with the largest 64-bit number: b stays before e, as in the input.
    const std::vector<TutorLesson> input = {day("a", 3), day("b", std::nullopt), day("c", 1), day("d", 3),
                                            day("e", std::numeric_limits<std::int64_t>::max())};
    std::vector<std::string> order;
    for (const auto& lesson : TutorLesson::sortedByDayNumber(input)) order.push_back(lesson.id);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "d", "b", "e"}));
    // Sorting returns a new list, so the caller's own order must be unchanged.
    EXPECT_EQ(input.front().id, "a");
}

TEST(TutorLesson, CopiesAreIndependent) {
    TutorLesson original = bare();
    TutorLesson copy = original;
    // Changes a plain flag and an optional nested record, so state shared between copies would
    // show in the original.
    copy.isCompleted = true;
    copy.lessonProgress = progress(S::speaking, {});
    EXPECT_FALSE(original.isCompleted);
    EXPECT_FALSE(original.lessonProgress);
}

TEST(TutorLesson, PreviewLessons) {
    const TutorLesson minimal = TutorLesson::preview();
    EXPECT_EQ(minimal.content.id, ContentItem::sampleKoreanFoodShort().id);
    EXPECT_EQ(minimal.contentId, minimal.content.id);
    EXPECT_EQ(minimal.content.captionSegments, ContentItem::sampleKoreanFoodShort().captionSegments);
    const TutorLesson full = TutorLesson::previewFull();
    EXPECT_EQ(full.contentId, ContentItem::sampleOrvekWeek1Day1().id);
    EXPECT_TRUE(full.introPlaybackSource());
    // The order matters here, since resuming a lesson goes by the order in which its sections are
    // listed.
    EXPECT_EQ(full.sectionTypes(), (std::vector<S>{S::guidedInput, S::shadowing, S::conversation}));
    for (const auto& section : *full.sections) EXPECT_FALSE(section.introVideoUrl || section.outroVideoUrl);
    EXPECT_EQ(TutorLesson::preview().id, minimal.id);
    // Both encode to what the service would send and decode back.
    EXPECT_EQ(codec::decode<TutorLesson>(codec::encode(full)).content, full.content);
}

TEST(TutorLesson, PreviewFeedAndCompletions) {
    // The completions sheet's sample: five completions, three learners without pictures, none
    // hidden; the first answers in writing and aloud, the last not at all.
    const LessonCompletions completions = LessonPreviews::completions();
    EXPECT_EQ(completions.totalCompletions, 5);
    // The checks below index three users, so the test must stop here if there are fewer.
    ASSERT_EQ(completions.users.size(), 3u);
    for (const MiniCompletionUser& user : completions.users) {
        EXPECT_FALSE(user.profilePictureUrl) << user.id;
        EXPECT_FALSE(user.isHiddenFromOthers) << user.id;
    }
    EXPECT_TRUE(completions.users[0].freeResponseText && completions.users[0].freeResponseAudioUrl);
    EXPECT_EQ(completions.users[0].completedSections,
              (std::vector<S>{S::guidedInput, S::shadowing, S::speaking, S::conversation}));
    EXPECT_TRUE(completions.users[1].freeResponseText && !completions.users[1].freeResponseAudioUrl);
    EXPECT_EQ(completions.users[1].completedSections, (std::vector<S>{S::guidedInput, S::shadowing}));
    EXPECT_FALSE(completions.users[2].freeResponseText || completions.users[2].freeResponseAudioUrl);
    EXPECT_EQ(completions.users[2].completedSections, (std::vector<S>{S::guidedInput}));

    // The shelves' sample: the full lesson on For You (tagged) and Recent, the minimal one new.
    const API::Lessons::LessonsFeedResponse feed = LessonPreviews::feed();
    const std::string full = TutorLesson::previewFull().id;
    const std::string minimal = TutorLesson::preview().id;
    ASSERT_EQ(feed.lessons.size(), 2u);
    EXPECT_EQ(feed.lessons[0].id, full);
    EXPECT_EQ(feed.lessons[0].completions, completions);
    EXPECT_EQ(feed.lessons[1].id, minimal);
    EXPECT_FALSE(feed.lessons[1].completions);
    EXPECT_TRUE(feed.filters.empty());
    EXPECT_TRUE(feed.orderings.empty());
    EXPECT_FALSE(feed.difficultySelector || feed.lastWorkedLessonId || feed.config);
    // Shelves hold lesson ids, not lessons. That is how the full lesson can stand on two shelves
    // while feed.lessons carries it once. The values are given by position, so they depend on the
    // field order of FeedShelves; the last one maps a lesson id to the raw text of its hero tag.
    const API::Lessons::FeedShelves expected{
        {full}, {minimal}, {full}, {}, std::map<std::string, std::string>{{full, "recommended"}}};
    EXPECT_EQ(feed.shelves, expected);
}

// ---------------------------------------------------------------------------------------------
// Labels

TEST(TutorLessonLabels, EstimatedMinutes) {
    struct Case {
        std::int64_t seconds;
        std::optional<std::vector<std::string>> sections;
        std::size_t questions;
        std::int64_t minutes;
    };
    using Types = std::vector<std::string>;
    // An absent section list and an empty one give the same estimate. Kinds such as learn, listen
    // or an unknown one add no time: 600 seconds with those three give 1 minute, the same as a
    // video of no length. natural_input and ai_conversation do count here, though sectionTypes()
    // leaves them out, and three questions lift the 100-second lesson from 3 to 4.
    const std::vector<Case> cases = {
        {150, std::nullopt, 0, 4},
        {150, Types{}, 0, 4},
        {150, Types{"guided_input", "shadowing", "speaking", "conversation"}, 0, 12},
        {100, Types{"natural_input"}, 3, 4},
        {100, Types{"natural_input"}, 0, 3},
        {600, Types{"learn", "listen", "juggling"}, 0, 1},
        {0, std::nullopt, 0, 1},
        {50, Types{"ai_conversation", "ai_conversation"}, 0, 7},
        {60, Types{"guided_input"}, 0, 3},  // 60 × 1.2 ÷ 60 = 1.2, up to 2
    };
    for (const Case& c : cases) {
        TutorLesson lesson = bare();
        lesson.content.durationSeconds = c.seconds;
        if (c.sections)
            lesson = [&] {
                // withSections() starts again from the bare lesson with its 150 seconds, so the
                // duration set above is lost and has to be set once more.
                TutorLesson withTypes = withSections(*c.sections);
                withTypes.content.durationSeconds = c.seconds;
                return withTypes;
            }();
        // With a count of 0 the question map stays absent instead of becoming an empty one.
        // Otherwise the entries are blank questions under distinct keys, as a repeated key would
        // lower the count.
        if (c.questions) {
            lesson.comprehensionQuestions = std::map<std::string, ComprehensionQuestion>{};
            for (std::size_t i = 0; i < c.questions; ++i)
                (*lesson.comprehensionQuestions)["q" + std::to_string(i)] = ComprehensionQuestion{};
        }
        EXPECT_EQ(lesson.estimatedMinutes(), c.minutes) << c.seconds;
    }
}

TEST(TutorLessonLabels, LengthAndSubtitle) {
    // The bare lesson's 150 seconds with these four sections are the 12-minute row of the estimate
    // table above.
    TutorLesson lesson = withSections({"guided_input", "shadowing", "speaking", "conversation"});
    EXPECT_EQ(lesson.minutesLabel(), "12 min");
    // A lesson counts as having parts from two upwards. Negative, zero and single counts fall back
    // to the minutes.
    for (std::int64_t count : {-1, 0, 1}) {
        lesson.groupCount = count;
        EXPECT_EQ(lesson.lengthLabel(), "12 min");
    }
    lesson.groupCount = 2;
    EXPECT_EQ(lesson.lengthLabel(), "2 parts");
    // The subtitle puts the level's title, a bullet and the length label together, so it switches
    // between parts and minutes along with that label.
    EXPECT_EQ(lesson.subtitle(), title(LanguageLevel::beginner) + " \u2022 2 parts");
    lesson.groupCount.reset();
    EXPECT_EQ(lesson.subtitle(), title(LanguageLevel::beginner) + " \u2022 12 min");
}

TEST(HeroTag, RawValuesAndTitles) {
    EXPECT_EQ(heroTagFromRawValue("review"), HeroTag::review);
    EXPECT_EQ(heroTagFromRawValue("new"), HeroTag::new_);
    EXPECT_EQ(heroTagFromRawValue("recommended"), HeroTag::recommended);
    // Matching is exact: a capital letter or a leading blank is enough to give no tag, and so is
    // empty text.
    for (const char* text : {"New", "hero", "", " review"}) EXPECT_FALSE(heroTagFromRawValue(text)) << text;
    EXPECT_EQ(title(HeroTag::review), "REVIEW");
    EXPECT_EQ(title(HeroTag::new_), "NEW");
    EXPECT_EQ(title(HeroTag::recommended), "RECOMMENDED");
    EXPECT_EQ(codec::rawValue(HeroTag::new_), "new");
}

// ---------------------------------------------------------------------------------------------
// Sections, titles and schedule

TEST(TutorLessonSections, KindsAndWhereToResume) {
    // Types without a LessonSectionType are skipped, and the rest keep their order.
    EXPECT_EQ(withSections({"guided_input", "natural_input", "shadowing", "ai_conversation"}).sectionTypes(),
              (std::vector<S>{S::guidedInput, S::shadowing}));
    TutorLesson lesson = withSections({"guided_input", "shadowing", "speaking"});
    // Completed sections are looked up by kind, not counted. With the first and third done, the
    // first incomplete one is the second, shadowing.
    lesson.lessonProgress = progress(std::nullopt, {S::guidedInput, S::speaking});
    EXPECT_EQ(lesson.firstIncompleteSection(), S::shadowing);
    EXPECT_FALSE(lesson.hasCurrentSection());
    // With everything done there is no incomplete section, so the next section, and with it the
    // one to resume, returns to the first in the list.
    lesson.lessonProgress = progress(std::nullopt, {S::guidedInput, S::speaking, S::shadowing});
    EXPECT_FALSE(lesson.firstIncompleteSection());
    EXPECT_EQ(lesson.nextSection(), S::guidedInput);
    EXPECT_EQ(lesson.resumeSection(), S::guidedInput);

    // A current section wins over earlier incomplete ones: resuming goes to speaking even though
    // guided input is still open.
    lesson.lessonProgress = progress(S::speaking, {});
    EXPECT_EQ(lesson.resumeSection(), S::speaking);
    EXPECT_EQ(lesson.firstIncompleteSection(), S::guidedInput);
    EXPECT_TRUE(lesson.hasCurrentSection());
    // A current section that is already completed no longer counts as the place to resume, so the
    // choice falls to the first incomplete one.
    lesson.lessonProgress = progress(S::speaking, {S::speaking});
    EXPECT_EQ(lesson.resumeSection(), S::guidedInput);

    TutorLesson none = bare();
    EXPECT_FALSE(none.resumeSection());
    EXPECT_FALSE(none.nextSection());
    EXPECT_FALSE(none.hasCurrentSection());
    // A current section alone is where to resume, even without listed sections.
    none.lessonProgress = progress(S::listen, {});
    EXPECT_EQ(none.resumeSection(), S::listen);
    EXPECT_FALSE(none.nextSection());
}

TEST(TutorLessonSections, GuidedInputShownAsLearn) {
    auto explanation = [](bool drillsOnly) {
        TutorExplanation value;
        value.isDrillsOnly = drillsOnly;
        return value;
    };
    TutorLesson lesson = withSections({"guided_input", "listen"});
    // One explanation with more than drills is enough, even next to a drills-only one. Each
    // variant below takes away one condition from this lesson: no learn section, an explanation
    // that isn't drills-only, explanations at all, and a guided input section.
    lesson.tutorLessonExplanations = std::vector<TutorExplanation>{explanation(true), explanation(false)};
    EXPECT_TRUE(lesson.showsGuidedInputAsLearn());
    TutorLesson withLearn = lesson;
    withLearn.sections->push_back(LessonSection{.type = "learn"});
    EXPECT_FALSE(withLearn.showsGuidedInputAsLearn());
    TutorLesson drillsOnly = lesson;
    drillsOnly.tutorLessonExplanations = std::vector<TutorExplanation>{explanation(true)};
    EXPECT_FALSE(drillsOnly.showsGuidedInputAsLearn());
    TutorLesson noExplanations = lesson;
    noExplanations.tutorLessonExplanations.reset();
    EXPECT_FALSE(noExplanations.showsGuidedInputAsLearn());
    TutorLesson noGuidedInput = withSections({"shadowing"});
    noGuidedInput.tutorLessonExplanations = lesson.tutorLessonExplanations;
    EXPECT_FALSE(noGuidedInput.showsGuidedInputAsLearn());
}

TEST(TutorLessonTitles, InTheLessonIntroLanguage) {
    TutorLesson lesson = bare();
    lesson.displayTitleWithNewlines = "At the\nmarket";
    // An entry for a language isn't enough to have it used: with a Japanese intro language the
    // plain title is still expected although "ja" is present, while Korean gets its own title.
    lesson.titleByLocale = std::map<std::string, std::string>{{"ja", "市場で"}, {"ko", "시장\n에서"}};
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::japanese())), "At the\nmarket");
    EXPECT_EQ(lesson.titleWithNewlines(introIn(std::nullopt)), "At the\nmarket");
    EXPECT_EQ(lesson.titleWithNewlines(introIn(Language::korean())), "시장\n에서");
    EXPECT_EQ(lesson.displayTitle(introIn(Language::korean())), "시장 에서");
    // Without any video title the lesson title stands in, line feeds kept.
    EXPECT_EQ(lesson.localizedVideoTitle(introIn(Language::japanese())), "At the\nmarket");
    // The plain video title now comes before the lesson title, even for Korean, where the lesson
    // has a title in that language. A video title in Korean, added next, comes before both.
    lesson.videoTitle = "Market day";
    EXPECT_EQ(lesson.localizedVideoTitle(introIn(Language::korean())), "Market day");
    lesson.videoTitleByLocale = std::map<std::string, std::string>{{"ko", "장날"}};
    EXPECT_EQ(lesson.localizedVideoTitle(introIn(Language::korean())), "장날");
    EXPECT_EQ(lesson.localizedVideoTitle(introIn(Language::english())), "Market day");
}

TEST(TutorLessonSchedule, ScheduledDayAndTime) {
    // Must be in force before the first date is computed, because day starts and times are read in
    // the local zone. Seoul is nine hours ahead of UTC, so April 1 begins there at 15:00 UTC on
    // March 31.
    testing_support::TimeZoneScope seoul("Asia/Seoul");
    const Date april1 = LocalDay{2026, 4, 1}.startDate();
    EXPECT_EQ(april1, DateFormat::makeDate(2026, 3, 31, 15));
    struct Case {
        std::optional<std::string> date;
        std::optional<Date> start;
    };
    // The first entry is cut to "2026-04-01", so its time and Z play no part. Month and day may
    // lack a leading zero, but the hyphens are required, all three pieces must be there, and a
    // stray letter within the ten characters makes the date unreadable.
    const std::vector<Case> cases = {
        {"2026-04-01T09:00:00Z", april1},
        {"2026-4-1", april1},
        // Only the first ten characters count: "2026--04-0" is day 0, the last of March.
        {"2026--04-01", LocalDay{2026, 3, 31}.startDate()},
        {"20260401", std::nullopt},
        {"2026/04/01", std::nullopt},
        {"2026-04", std::nullopt},
        {std::nullopt, std::nullopt},
        {"2026-04-0x", std::nullopt},
    };
    for (const Case& c : cases) {
        TutorLesson lesson = bare();
        lesson.scheduledDate = c.date;
        EXPECT_EQ(lesson.scheduledDayStart(), c.start) << c.date.value_or("(absent)");
    }
    // A time is placed on January 1, 1970 in the local zone, so 18:05 in Seoul is 09:05 UTC. A
    // fraction and a Z after the seconds are accepted but don't turn the time into UTC. The
    // seconds themselves are required, which is why "18:05" fails.
    EXPECT_EQ(TutorLesson::parseScheduledTime("18:05:00"), DateFormat::makeDate(1970, 1, 1, 9, 5));
    EXPECT_EQ(TutorLesson::parseScheduledTime("18:05:00.250Z"), DateFormat::makeDate(1970, 1, 1, 9, 5));
    for (const char* text : {"18:05", "6:05 PM", "18:05PM", "", "later"})
        EXPECT_FALSE(TutorLesson::parseScheduledTime(text)) << text;
}

TEST(TutorLessonSchedule, FeedLabel) {
    testing_support::TimeZoneScope seoul("Asia/Seoul");
    TutorLesson lesson = bare();
    EXPECT_FALSE(lesson.feedLabel());
    lesson.scheduledTime = "18:05:00";
    EXPECT_FALSE(lesson.feedLabel()) << "a time without a day has no label";
    lesson.scheduledDate = "2026-04-01";
    // The expected day and time come from the formatters the feed itself offers, so the comparison
    // doesn't depend on the language in force.
    const std::string day = TutorLesson::feedDayFormatter().string(*lesson.scheduledDayStart());
    const std::string time = TutorLesson::feedTimeFormatter().string(*TutorLesson::parseScheduledTime("18:05:00"));
    // The label is expected to open with its text key, followed by the arguments, so the key shows
    // which form was chosen: day with time, or day alone.
    EXPECT_EQ(lesson.feedLabel(), "lesson.feedLabel.dateTime " + day + " " + time);
    // A time that can't be read is treated like a missing one: the label keeps the day and drops
    // the time.
    for (const char* unreadable : {"18:05", "6:05 PM"}) {
        lesson.scheduledTime = unreadable;
        EXPECT_EQ(lesson.feedLabel(), "lesson.feedLabel.dateOnly " + day);
    }
    lesson.scheduledTime.reset();
    EXPECT_EQ(lesson.feedLabel(), "lesson.feedLabel.dateOnly " + day);
    // Without a readable day there is no label at all, since the day is the part it can't do
    // without.
    lesson.scheduledDate = "2026/04/01";
    EXPECT_FALSE(lesson.feedLabel());
}

TEST(TutorLessonSchedule, FormattersInEnglish) {
    testing_support::TimeZoneScope seoul("Asia/Seoul");
    // The preferred languages are shared by the whole process, so the last line sets them to plain
    // English for the tests that follow. The checks between are EXPECTs, which let the test run on
    // to that line after a mismatch; a failing ASSERT would return before it.
    Locale::setPreferredLanguages({"en-US"});
    const Date evening = DateFormat::makeDate(2026, 4, 1, 9, 5);  // 18:05 in Seoul
    EXPECT_EQ(DateFormatter::withTemplate("EEE MMM d").string(evening), "Wed, Apr 1");
    // The character before PM is a narrow no-break space (U+202F), so a comparison with an
    // ordinary blank would fail.
    EXPECT_EQ(DateFormatter::shortTime().string(evening), "6:05\u202FPM");
    Locale::setPreferredLanguages({"en"});
}

}  // namespace

}  // namespace tutor_lesson_tests
