#pragma once

// One lesson a tutor publishes on one content item, with everything the service sends about
// it: schedule, intro and outro media, sections, the learner's progress and completion, who
// else completed it, the tutor's notes, questions, conversation starters and videos, drills,
// timed explanations, the filming place, characters, its group and the lessons it holds as its
// parts. Identified by id; lessons are compared by id, never as values.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/OptionalBox.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/DateFormatter.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/ComprehensionQuestions.hpp"
#include "Models/Lessons/ConversationVideo.hpp"
#include "Models/Lessons/LessonCharacters.hpp"
#include "Models/Lessons/LessonCompletions.hpp"
#include "Models/Lessons/LessonProgress.hpp"
#include "Models/Lessons/LessonSections.hpp"
#include "Models/Lessons/Place.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/Lessons/ReviewSources.hpp"
#include "Models/Lessons/SpeakingDrills.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/Lessons/TutorExplanations.hpp"
#include "Models/Users/AppPreferences.hpp"

// The badge the service can put on a featured lesson; read from the feed's shelf layout.
enum class HeroTag : std::uint8_t { new_, recommended, review };

template <>
struct codec::EnumStrings<HeroTag> {
    static constexpr std::string_view name = "HeroTag";
    static constexpr auto table = codec::stringTable<HeroTag>(
        {{HeroTag::new_, "new"}, {HeroTag::recommended, "recommended"}, {HeroTag::review, "review"}});
};

// The tag of a raw text, matched exactly ("New" and "hero" give nothing).
std::optional<HeroTag> heroTagFromRawValue(std::string_view text);
// "NEW", "RECOMMENDED", "REVIEW": the localization key shown on the tag, resolved by the
// interface when it draws it.
std::string_view title(HeroTag tag);

struct TutorLesson {
    std::string id;
    std::string tutorId;
    OptionalBox<Tutor> tutor;
    std::string contentId;
    std::string displayTitleWithNewlines = "no_title";  // travels as "title"
    std::optional<std::int64_t> dayNumber;
    std::optional<std::string> scheduledDate;  // "yyyy-MM-dd..." as the service writes it
    std::optional<std::string> scheduledTime;  // "HH:mm:ss..." as the service writes it
    std::optional<std::int64_t> commentCount;
    std::optional<std::int64_t> position;
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> outroVideoUrl;
    std::optional<std::map<std::string, std::string>> introVideoUrlsByLocale;
    std::optional<std::map<std::string, std::string>> titleByLocale;
    ContentItem content;
    std::optional<std::vector<LessonSection>> sections;
    OptionalBox<LessonProgress> lessonProgress;
    std::optional<LessonCompletions> completions;
    std::optional<std::map<std::string, TutorAnnotation>> captionAnnotations;
    std::optional<std::map<std::string, TutorAnnotation>> definitionAnnotations;
    std::optional<std::map<std::string, ComprehensionQuestion>> comprehensionQuestions;
    std::optional<std::string> lessonType;
    std::optional<std::string> category;
    bool isCompleted = false;
    bool isReviewLesson = false;
    bool isWelcome = false;
    std::optional<std::vector<ReviewSourceLesson>> reviewSourceLessons;
    std::optional<std::vector<ConversationStarterIdea>> conversationStarterIdeas;
    std::optional<std::string> conversationStarterContentId;
    std::optional<std::string> conversationStarter;
    std::optional<std::string> conversationStarterVideoUrl;
    std::optional<std::string> conversationStarterVideoMuxPlaybackId;
    std::optional<std::string> conversationStarterVideoThumbnailUrl;
    std::optional<std::vector<CaptionSegment>> conversationStarterCaptionSegments;
    std::optional<std::vector<ConversationVideo>> conversationVideos;
    std::optional<std::vector<SpeakingDrill>> speakingDrills;
    std::optional<std::vector<TutorExplanation>> tutorLessonExplanations;
    std::optional<std::string> introVideoMuxPlaybackId;
    std::optional<std::string> outroVideoMuxPlaybackId;
    OptionalBox<Place> place;
    std::optional<std::vector<LessonCharacter>> characters;
    std::optional<std::vector<std::string>> pauseAfterCaptionSegmentIds;
    std::optional<std::string> featuredQuote;
    std::optional<std::string> difficulty;
    bool isDraft = false;
    std::optional<std::string> videoGroupId;  // lessons of one group share it
    std::optional<std::int64_t> groupIndex;
    std::optional<std::int64_t> groupCount;
    std::optional<std::string> videoTitle;
    std::optional<std::map<std::string, std::string>> videoTitleByLocale;
    std::optional<std::int64_t> videoFullDurationSeconds;
    std::optional<std::string> fullLessonId;
    // Lessons this lesson holds, each whole; nesting is bounded by the decoder's depth limit.
    std::optional<std::vector<TutorLesson>> parts;

    // ---- The record

    // The completions, or none with no learners.
    LessonCompletions completionsOrEmpty() const;
    // The title with every line feed shown as a blank.
    std::string displayTitle() const;
    // Where the intro, outro and conversation-starter videos play from: nothing without a
    // usable URL text, then the stream when it has a playback id.
    std::optional<PlaybackSource> introPlaybackSource() const;
    std::optional<PlaybackSource> outroPlaybackSource() const;
    std::optional<PlaybackSource> conversationStarterPlaybackSource() const;
    // The questions in the order of the video: by the start of the caption sentence each names,
    // questions on sentences the video lacks last.
    std::vector<ComprehensionQuestion> orderedComprehensionQuestions() const;
    // The lessons by day of the week, those without a day last; equal days keep their order.
    static std::vector<TutorLesson> sortedByDayNumber(std::vector<TutorLesson> lessons);

    // Samples for design-time previews: a minimal lesson on a short video, and a fuller one
    // with an intro video and three sections.
    static TutorLesson preview();
    static TutorLesson previewFull();

    // ---- Labels of the lesson cards

    // The level of the video and the length, joined by " • ".
    std::string subtitle() const;
    // "3 parts" for a lesson in several parts, else the minutes label.
    std::string lengthLabel() const;
    // "12 min".
    std::string minutesLabel() const;
    // The minutes a lesson takes: each section by its kind, plus one.
    std::int64_t estimatedMinutes() const;

    // ---- Sections, localized titles and schedule

    // The kinds of the listed sections, read strictly; repeats stay.
    std::vector<LessonSectionType> sectionTypes() const;
    std::optional<LessonSectionType> firstIncompleteSection() const;
    std::optional<LessonSectionType> resumeSection() const;
    std::optional<LessonSectionType> nextSection() const;
    bool hasCurrentSection() const;
    // Whether the guided-input section is presented as "Learn": it has guided input, no learn
    // section, and an explanation that is not drills-only.
    bool showsGuidedInputAsLearn() const;
    std::string titleWithNewlines(const AppPreferences& preferences) const;
    std::string displayTitle(const AppPreferences& preferences) const;
    std::string localizedVideoTitle(const AppPreferences& preferences) const;
    // The start of the scheduled day in the current time zone.
    std::optional<Date> scheduledDayStart() const;
    // A time of day read from the first eight characters as "HH:mm:ss" in the current time zone.
    static std::optional<Date> parseScheduledTime(std::string_view text);
    // The scheduled day, and its time when it reads, as one localised line.
    std::optional<std::string> feedLabel() const;
    // The day and time formatters every feed label shares, made once in the locale and time
    // zone of that moment.
    static const DateFormatter& feedDayFormatter();
    static const DateFormatter& feedTimeFormatter();
};
BOOST_DESCRIBE_STRUCT(TutorLesson, (),
                      (id, tutorId, tutor, contentId, displayTitleWithNewlines, dayNumber, scheduledDate, scheduledTime,
                       commentCount, position, introVideoUrl, outroVideoUrl, introVideoUrlsByLocale, titleByLocale,
                       content, sections, lessonProgress, completions, captionAnnotations, definitionAnnotations,
                       comprehensionQuestions, lessonType, category, isCompleted, isReviewLesson, isWelcome,
                       reviewSourceLessons, conversationStarterIdeas, conversationStarterContentId, conversationStarter,
                       conversationStarterVideoUrl, conversationStarterVideoMuxPlaybackId,
                       conversationStarterVideoThumbnailUrl, conversationStarterCaptionSegments, conversationVideos,
                       speakingDrills, tutorLessonExplanations, introVideoMuxPlaybackId, outroVideoMuxPlaybackId, place,
                       characters, pauseAfterCaptionSegmentIds, featuredQuote, difficulty, isDraft, videoGroupId,
                       groupIndex, groupCount, videoTitle, videoTitleByLocale, videoFullDurationSeconds, fullLessonId,
                       parts))

template <>
struct codec::CodingTraits<TutorLesson> {
    static constexpr auto defaulted =
        codec::members(&TutorLesson::displayTitleWithNewlines, &TutorLesson::isCompleted, &TutorLesson::isReviewLesson,
                       &TutorLesson::isWelcome, &TutorLesson::isDraft);
    static constexpr auto renamed = codec::members(codec::rename(&TutorLesson::displayTitleWithNewlines, "title"));
};
