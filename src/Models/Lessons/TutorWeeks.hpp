#pragma once

// A tutor's lessons published in numbered weeks that begin on a calendar day: the current
// week with its lessons, and past weeks as the rewind list shows them, a page at a time.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/Lessons/PlaybackSource.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/AppPreferences.hpp"
#include "Models/Users/Days.hpp"

// One week of a tutor with its lessons. Identified by id; no equality.
struct TutorWeek {
    std::string id;
    std::string tutorId;
    std::int64_t weekNumber = 0;
    std::optional<std::string> title;
    std::optional<std::map<std::string, std::string>> titleByLocale;  // keyed by a language's short code
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> introImageUrl;
    LocalDay startsOn;
    std::vector<TutorLesson> lessons;  // replaceable as a whole
    std::optional<std::string> introVideoMuxPlaybackId;

    // The title in the learner's lesson-intro language, else the week's own (which may be absent).
    std::optional<std::string> localizedTitle(const AppPreferences& preferences) const;
    // The lessons in day order, those without a day last.
    std::vector<TutorLesson> orderedLessons() const { return TutorLesson::sortedByDayNumber(lessons); }
    std::optional<URL> introImageURL() const { return parseURL(introImageUrl); }
    std::optional<PlaybackSource> introPlaybackSource() const {
        return PlaybackSource::ofVideo(introVideoUrl, introVideoMuxPlaybackId);
    }

    // "Everyday Korean", week 1, starting today, holding the sample lesson.
    static TutorWeek preview();
};
BOOST_DESCRIBE_STRUCT(TutorWeek, (),
                      (id, tutorId, weekNumber, title, titleByLocale, introVideoUrl, introImageUrl, startsOn, lessons,
                       introVideoMuxPlaybackId))

// A past week as the rewind list shows it, without its lessons. Equal and hashed by every member.
struct RewindWeek {
    std::string id;
    std::int64_t weekNumber = 0;
    LocalDay startsOn;
    std::optional<std::string> title;
    std::optional<std::map<std::string, std::string>> titleByLocale;
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> introVideoMuxPlaybackId;
    std::optional<std::string> introImageUrl;
    std::optional<std::string> rewindThumbnailUrl;
    std::optional<std::vector<std::string>> rewindThumbnailUrls;  // carried for the screens

    std::optional<std::string> localizedTitle(const AppPreferences& preferences) const;
    std::optional<URL> rewindThumbnailURL() const { return parseURL(rewindThumbnailUrl); }
    std::optional<PlaybackSource> introPlaybackSource() const {
        return PlaybackSource::ofVideo(introVideoUrl, introVideoMuxPlaybackId);
    }
    // The first and the seventh day, month and day in the current locale: "April 13 - April 19".
    std::string dateRangeLabel() const;

    // "Last Week's Theme", week 2, starting on 13 April 2026.
    static RewindWeek preview();
};
BOOST_DESCRIBE_STRUCT(RewindWeek, (),
                      (id, weekNumber, startsOn, title, titleByLocale, introVideoUrl, introVideoMuxPlaybackId,
                       introImageUrl, rewindThumbnailUrl, rewindThumbnailUrls))
TAVLIO_EQUATABLE(RewindWeek)

// One page of rewind weeks. No equality.
struct RewindWeeksResponse {
    std::vector<RewindWeek> weeks;
    bool hasMore = false;
    std::optional<std::int64_t> nextOffset;

    // The first page the account snapshot falls back to: no weeks, no more.
    static RewindWeeksResponse empty() { return {}; }
};
BOOST_DESCRIBE_STRUCT(RewindWeeksResponse, (), (weeks, hasMore, nextOffset))
