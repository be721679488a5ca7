/*
 * Works out what lesson cards and the lesson flow need from one lesson record, and leaves that
 * record unchanged. Most members are optional, so most methods are a chain of fallbacks that ends
 * in a plain value or in nothing. The section list feeds the first incomplete section, which in
 * turn feeds the resume and next choices. The minute estimate feeds the length label and then the
 * subtitle, while the parsed day and time feed the feed label. The only state kept between calls
 * is the pair of feed formatters.
 */
#include "Models/Lessons/TutorLesson.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "Foundation/Localization.hpp"
#include "Models/Lessons/LessonPreviews.hpp"
#include "Models/Lessons/LessonTitles.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/Days.hpp"

// ---------------------------------------------------------------------------------------------
// Hero tags

std::optional<HeroTag> heroTagFromRawValue(std::string_view text) { return codec::enumFromRawValue<HeroTag>(text); }

// The switch has no default, so a compiler can warn when a new tag lacks a text. The views point
// at literals and stay valid for the whole run.
std::string_view title(HeroTag tag) {
    switch (tag) {
        case HeroTag::new_: return "NEW";
        case HeroTag::recommended: return "RECOMMENDED";
        case HeroTag::review: return "REVIEW";
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

// ---------------------------------------------------------------------------------------------
// The record

LessonCompletions TutorLesson::completionsOrEmpty() const {
    return completions ? *completions : LessonCompletions::empty();
}

std::string TutorLesson::displayTitle() const { return LessonTitles::withoutLineFeeds(displayTitleWithNewlines); }

std::optional<PlaybackSource> TutorLesson::introPlaybackSource() const {
    return PlaybackSource::ofVideo(introVideoUrl, introVideoMuxPlaybackId);
}

std::optional<PlaybackSource> TutorLesson::outroPlaybackSource() const {
    return PlaybackSource::ofVideo(outroVideoUrl, outroVideoMuxPlaybackId);
}

std::optional<PlaybackSource> TutorLesson::conversationStarterPlaybackSource() const {
    return PlaybackSource::ofVideo(conversationStarterVideoUrl, conversationStarterVideoMuxPlaybackId);
}

std::vector<ComprehensionQuestion> TutorLesson::orderedComprehensionQuestions() const {
    if (!comprehensionQuestions) return {};
    // Segment ids are expected to be unique; of repeated ones the first start time counts.
    std::unordered_map<std::string, double> starts;
    for (const auto& segment : content.captionSegments) starts.emplace(segment.id, segment.startTime);
    auto startOf = [&](const ComprehensionQuestion& question) {
        auto found = starts.find(question.captionSegmentId);
        // Infinity sorts after every finite start time, which puts questions on unknown sentences
        // last.
        return found == starts.end() ? std::numeric_limits<double>::infinity() : found->second;
    };
    std::vector<ComprehensionQuestion> questions;
    questions.reserve(comprehensionQuestions->size());
    // The map yields questions in key order and the stable sort keeps that order for equal starts.
    // Keys compare as text, so with equal starts "q10" comes before "q2".
    for (const auto& [key, question] : *comprehensionQuestions) questions.push_back(question);
    std::stable_sort(questions.begin(), questions.end(),
                     [&](const auto& a, const auto& b) { return startOf(a) < startOf(b); });
    return questions;
}

// Takes the list by value, so sorting never reorders the caller's own list unless it is moved in.
std::vector<TutorLesson> TutorLesson::sortedByDayNumber(std::vector<TutorLesson> lessons) {
    std::stable_sort(lessons.begin(), lessons.end(), [](const TutorLesson& a, const TutorLesson& b) {
        return a.dayNumber.value_or(std::numeric_limits<std::int64_t>::max()) <
               b.dayNumber.value_or(std::numeric_limits<std::int64_t>::max());
    });
    return lessons;
}

TutorLesson TutorLesson::preview() { return LessonPreviews::lesson(); }

TutorLesson TutorLesson::previewFull() { return LessonPreviews::lessonFull(); }

// ---------------------------------------------------------------------------------------------
// Labels

namespace {

// ⌈value⌉ as whole minutes; a value beyond the integers saturates instead of overflowing.
std::int64_t roundedUp(double value) {
    const double up = std::ceil(value);
    // As a double this literal is 2^63, one more than the largest integer, so the test must be a
    // strict "less than". Written as a negation it also catches NaN, which compares false with
    // everything and ends up at the maximum. Without it the cast below would be undefined.
    if (!(up < 9223372036854775807.0)) return std::numeric_limits<std::int64_t>::max();
    if (up < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(up);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    // A sum can overflow only when both numbers have the same sign, so the sign of b alone tells
    // which limit to return.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

std::string localizedCount(std::string_view key, std::int64_t count) {
    return Localization::format(Localization::localizedString(key, Localization::kLocalizable),
                                {std::to_string(count)});
}

}  // namespace

// Without sections the estimate is the video length rounded up, plus one: 125 seconds give 3 + 1 =
// 4. With sections, each part is rounded up on its own before it is added. The same video with 6
// questions and the sections natural_input, speaking and shadowing gives 1 + 4 + 3 + 2 = 10.
std::int64_t TutorLesson::estimatedMinutes() const {
    const double seconds = static_cast<double>(content.durationSeconds);
    if (!sections || sections->empty()) return saturatingAdd(roundedUp(seconds / 60), 1);
    const double questions = comprehensionQuestions ? static_cast<double>(comprehensionQuestions->size()) : 0;
    std::int64_t minutes = 1;
    for (const auto& section : *sections) {
        // Stays zero for a type not named below, so such a section adds no time.
        std::int64_t part = 0;
        if (section.type == "natural_input") part = roundedUp((seconds + 10 * questions) / 60);
        else if (section.type == "guided_input" || section.type == "speaking") part = roundedUp(seconds * 1.2 / 60);
        else if (section.type == "shadowing") part = 2;
        else if (section.type == "conversation" || section.type == "ai_conversation") part = 3;
        minutes = saturatingAdd(minutes, part);
    }
    return minutes;
}

std::string TutorLesson::minutesLabel() const { return localizedCount("%lld min", estimatedMinutes()); }

std::string TutorLesson::lengthLabel() const {
    // A count of one or less is treated like an absent one and shows the minutes.
    if (groupCount && *groupCount > 1) return localizedCount("%lld parts", *groupCount);
    return minutesLabel();
}

std::string TutorLesson::subtitle() const { return title(content.level) + " \u2022 " + lengthLabel(); }

// ---------------------------------------------------------------------------------------------
// Sections

std::vector<LessonSectionType> TutorLesson::sectionTypes() const {
    std::vector<LessonSectionType> types;
    if (!sections) return types;
    for (const auto& section : *sections)
        if (auto type = lessonSectionTypeFromRawValue(section.type)) types.push_back(*type);
    return types;
}

// Completion is looked up by kind, so one completed entry covers every repeat of that kind.
// Without progress the first readable section is returned; nothing comes back when all are done or
// none is readable.
std::optional<LessonSectionType> TutorLesson::firstIncompleteSection() const {
    const std::vector<LessonSectionType> done =
        lessonProgress ? lessonProgress->completedSections : std::vector<LessonSectionType>{};
    for (auto type : sectionTypes())
        if (std::find(done.begin(), done.end(), type) == done.end()) return type;
    return std::nullopt;
}

// An unfinished current section wins even when an earlier one is incomplete. A finished lesson
// starts again from its first section.
std::optional<LessonSectionType> TutorLesson::resumeSection() const {
    if (lessonProgress) {
        if (auto current = lessonProgress->incompleteCurrentSection()) return current;
    }
    if (auto incomplete = firstIncompleteSection()) return incomplete;
    auto types = sectionTypes();
    if (!types.empty()) return types.front();
    return std::nullopt;
}

// Unlike resumeSection, this ignores the current section and goes by list order alone.
std::optional<LessonSectionType> TutorLesson::nextSection() const {
    if (auto incomplete = firstIncompleteSection()) return incomplete;
    auto types = sectionTypes();
    if (!types.empty()) return types.front();
    return std::nullopt;
}

// Tells only that a current section is recorded, not whether it is still incomplete.
bool TutorLesson::hasCurrentSection() const { return lessonProgress && lessonProgress->currentSection; }

bool TutorLesson::showsGuidedInputAsLearn() const {
    auto hasType = [&](std::string_view type) {
        return sections && std::any_of(sections->begin(), sections->end(),
                                       [&](const LessonSection& section) { return section.type == type; });
    };
    // Types are compared as raw text here, without going through sectionTypes.
    if (!hasType("guided_input") || hasType("learn") || !tutorLessonExplanations) return false;
    return std::any_of(tutorLessonExplanations->begin(), tutorLessonExplanations->end(),
                       [](const TutorExplanation& explanation) { return !explanation.isDrillsOnly; });
}

// ---------------------------------------------------------------------------------------------
// Localized titles

std::string TutorLesson::titleWithNewlines(const AppPreferences& preferences) const {
    return LessonTitles::forLanguage(titleByLocale, preferences.lessonIntroLanguage).value_or(displayTitleWithNewlines);
}

std::string TutorLesson::displayTitle(const AppPreferences& preferences) const {
    // Line feeds are replaced after the language is chosen, so localized and fallback titles are
    // treated alike.
    return LessonTitles::withoutLineFeeds(titleWithNewlines(preferences));
}

// The lesson's title is the last resort and may still contain line feeds.
std::string TutorLesson::localizedVideoTitle(const AppPreferences& preferences) const {
    if (auto localized = LessonTitles::forLanguage(videoTitleByLocale, preferences.lessonIntroLanguage))
        return *localized;
    if (videoTitle) return *videoTitle;
    return titleWithNewlines(preferences);
}

// ---------------------------------------------------------------------------------------------
// Schedule

namespace {

// The first n characters of a text (all of it when shorter), counted as characters.
std::string_view firstCharacters(std::string_view text, std::size_t n) {
    std::size_t bytes = 0;
    for (std::size_t characters = 0; bytes < text.size() && characters < n; ++characters) {
        auto lead = static_cast<unsigned char>(text[bytes]);
        // The lead byte gives the length of a UTF-8 character. A stray continuation byte counts as
        // one, so the loop always advances.
        bytes += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    // A character cut off at the end can push the count past the text, hence the limit. The view
    // borrows from the argument.
    return text.substr(0, std::min(bytes, text.size()));
}

}  // namespace

std::optional<Date> TutorLesson::scheduledDayStart() const {
    if (!scheduledDate) return std::nullopt;
    auto day = LocalDay::parse(*scheduledDate);
    if (!day) return std::nullopt;
    return day->startDate();
}

std::optional<Date> TutorLesson::parseScheduledTime(std::string_view text) {
    // The fixed POSIX locale keeps parsing independent of the user's clock settings;
    // "08:30:00.000" is read as "08:30:00".
    return DateFormatter::withPattern("HH:mm:ss", "en-US-u-va-posix").date(firstCharacters(text, 8));
}

// Without a readable day there is no label, even if a time is present. An unreadable time only
// drops the time.
std::optional<std::string> TutorLesson::feedLabel() const {
    auto day = scheduledDayStart();
    if (!day) return std::nullopt;
    const std::string dateText = feedDayFormatter().string(*day);
    if (scheduledTime) {
        if (auto time = parseScheduledTime(*scheduledTime)) {
            return Localization::format(
                Localization::localizedString("lesson.feedLabel.dateTime %@ %@", Localization::kLocalizable),
                {dateText, feedTimeFormatter().string(*time)});
        }
    }
    return Localization::format(
        Localization::localizedString("lesson.feedLabel.dateOnly %@", Localization::kLocalizable), {dateText});
}

const DateFormatter& TutorLesson::feedDayFormatter() {
    // Initialised once even when several threads arrive together, and the returned reference stays
    // valid until the program ends.
    static const DateFormatter formatter = DateFormatter::withTemplate("EEE MMM d");
    return formatter;
}

const DateFormatter& TutorLesson::feedTimeFormatter() {
    static const DateFormatter formatter = DateFormatter::shortTime();
    return formatter;
}
