/*
 * Covers the current and past weeks of a tutor: decoding, playback sources, lesson order,
 * localized titles and date labels. Most tests decode a contract fixture and then change single
 * members to reach an edge case. The date label test also changes the preferred languages and the
 * time zone, because the label is text for a reader and must name the same days in every zone
 * tried.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Models/Lessons/TutorWeeks.hpp"
#include "support/IntroLanguage.hpp"
#include "support/RecordTests.hpp"
#include "support/TimeZoneScope.hpp"

namespace tutor_weeks_tests {

using testing_support::introIn;

namespace {

// Each edit breaks a single key of an otherwise valid fixture, so the reported path can point to
// that key alone. Removing a required key must fail, while title and next_offset may be missing.
TEST(TutorWeeks, RequiredKeysAndAbsentOptionals) {
    const JSONValue week = fixtureValue("contracts/TutorWeek.json");
    const JSONValue page = fixtureValue("contracts/RewindWeeksResponse.json");
    testing_support::expectDecodeFailure<TutorWeek>(
        {"no lessons", edited(week, {"lessons"}, std::nullopt), "keyNotFound", "lessons"});
    testing_support::expectDecodeFailure<TutorWeek>(
        {"bad day", edited(week, {"starts_on"}, "soon"), "dataCorrupted", "startsOn", "Cannot decode LocalDay"});
    testing_support::expectDecodeFailure<TutorWeek>({"a lesson without content",
                                                     edited(week, {"lessons", "1", "content"}, std::nullopt),
                                                     "keyNotFound", "lessons \u2192 Index 1 \u2192 content"});
    testing_support::expectDecodeFailure<RewindWeeksResponse>(
        {"no more flag", edited(page, {"has_more"}, std::nullopt), "keyNotFound", "hasMore"});
    auto untitled = codec::decode<TutorWeek>(edited(week, {"title"}, nullptr));
    EXPECT_FALSE(untitled.title);
    // A null is not written back as null: the key disappears, just as if it had never been sent.
    EXPECT_FALSE(codec::encodeToValue(untitled).asObject().contains("title"));
    EXPECT_FALSE(codec::decode<RewindWeeksResponse>(edited(page, {"next_offset"}, std::nullopt)).nextOffset);
    // A rewind week has no lessons to read.
    EXPECT_NO_THROW((void)codec::decode<RewindWeek>(
        edited(fixtureValue("contracts/RewindWeek.json"), {"lessons"}, JSONValue("ignored"))));
    // The false flag is written because has_more is required, while the absent next offset leaves
    // no key.
    EXPECT_EQ(codec::encode(RewindWeeksResponse::empty()), R"({"weeks":[],"has_more":false})");
}

TEST(TutorWeeks, URLsAndPlaybackSources) {
    TutorWeek week = codec::decode<TutorWeek>(fixture("contracts/TutorWeek.json"));
    EXPECT_EQ(week.introImageURL()->absoluteString(), "https://cdn.tavlio.app/w/12/intro.jpg");
    EXPECT_EQ(week.introPlaybackSource(), PlaybackSource::mux("weekPlayback12"));
    week.introImageUrl = "";
    EXPECT_FALSE(week.introImageURL());
    // An empty playback id counts as missing, so the source becomes the plain video address.
    week.introVideoMuxPlaybackId = "";
    EXPECT_EQ(week.introPlaybackSource(), PlaybackSource::url(*URL::parse("https://cdn.tavlio.app/w/12/intro.mp4")));
    week.introVideoMuxPlaybackId = "p";
    // Without the video address there is no source, even though a playback id is set again.
    week.introVideoUrl.reset();
    EXPECT_FALSE(week.introPlaybackSource());

    RewindWeek rewind = codec::decode<RewindWeek>(fixture("contracts/RewindWeek.json"));
    EXPECT_EQ(rewind.rewindThumbnailURL()->absoluteString(), "https://cdn.tavlio.app/w/11/rewind.jpg");
    EXPECT_EQ(rewind.introPlaybackSource(), PlaybackSource::mux("weekPlayback11"));
    rewind.rewindThumbnailUrl = "";
    EXPECT_FALSE(rewind.rewindThumbnailURL());
}

TEST(TutorWeeks, LessonsInDayOrder) {
    TutorWeek week = codec::decode<TutorWeek>(fixture("contracts/TutorWeek.json"));
    // The copy shares its day with the first lesson but sits at the end of the list, which creates
    // a tie. The expected order puts lesson-1 before lesson-1b, so lessons of the same day must
    // keep their stored order.
    week.lessons.push_back(week.lessons[0]);
    week.lessons.back().id = "lesson-1b";
    std::vector<std::string> order;
    for (const auto& lesson : week.orderedLessons()) order.push_back(lesson.id);
    EXPECT_EQ(order, (std::vector<std::string>{"lesson-3", "lesson-1", "lesson-1b", "lesson-2"}));
    // The stored list still begins with lesson-1, so orderedLessons must hand out a sorted copy
    // and leave the week as it was.
    EXPECT_EQ(week.lessons[0].id, "lesson-1");
}

TEST(TutorWeeks, LocalizedTitles) {
    TutorWeek week = codec::decode<TutorWeek>(fixture("contracts/TutorWeek.json"));
    EXPECT_EQ(week.localizedTitle(introIn(Language::korean())), "시장 음식");
    // The entry under "ja" is not picked for a Japanese intro, so the plain title is expected.
    // With no intro language the plain title is used as well.
    week.titleByLocale = std::map<std::string, std::string>{{"ja", "市場"}};
    EXPECT_EQ(week.localizedTitle(introIn(Language::japanese())), "Food markets");
    EXPECT_EQ(week.localizedTitle(introIn(std::nullopt)), "Food markets");
    week.title.reset();
    // With the plain title gone too, there is nothing to fall back on and the result is absent,
    // not an empty string.
    EXPECT_FALSE(week.localizedTitle(introIn(std::nullopt)));
    RewindWeek rewind = codec::decode<RewindWeek>(fixture("contracts/RewindWeek.json"));
    EXPECT_EQ(rewind.localizedTitle(introIn(Language::korean())), "스몰토크");
    EXPECT_EQ(rewind.localizedTitle(introIn(Language::english())), "Small talk");
}

// The label runs from the first day to the sixth day after it, both included: 13 April gives 19
// April, and 28 December runs over into January without showing a year.
TEST(TutorWeeks, DateRangeLabelSpansSevenDays) {
    // The expected month names are English, so the language is fixed before any label is made.
    Locale::setPreferredLanguages({"en-US"});
    for (const char* zone : {"America/New_York", "Asia/Seoul", "Europe/London"}) {
        // The scope object lives for one pass of the loop, so all labels of a zone are made while
        // it exists.
        testing_support::TimeZoneScope scope(zone);
        struct Case {
            LocalDay start;
            std::string label;
        };
        // Days must be counted on the calendar, not as spans of 24 hours. In London 25 October
        // lasts 25 hours, so midnight on the 24th plus 144 hours is 23:00 on the 29th, and the
        // label would end a day early.
        const std::vector<Case> cases = {
            {{2026, 4, 13}, "April 13 - April 19"},
            {{2026, 4, 27}, "April 27 - May 3"},
            {{2026, 12, 28}, "December 28 - January 3"},
            {{2026, 3, 5}, "March 5 - March 11"},         // summer time starts in New York on 8 March
            {{2026, 10, 24}, "October 24 - October 30"},  // and ends in London on 25 October
        };
        for (const Case& c : cases) {
            RewindWeek week{.id = "w", .startsOn = c.start};
            EXPECT_EQ(week.dateRangeLabel(), c.label) << zone << " " << c.start.description();
        }
    }
    // The language setting outlives this test, so it is changed again for those that run later.
    // The EXPECT checks above do not return on failure, so this line is still reached when a label
    // is wrong.
    Locale::setPreferredLanguages({"en"});
}

TEST(TutorWeeks, RewindWeekEquality) {
    const RewindWeek base = codec::decode<RewindWeek>(fixture("contracts/RewindWeek.json"));
    RewindWeek swapped = base;
    std::swap(swapped.rewindThumbnailUrls->at(0), swapped.rewindThumbnailUrls->at(1));
    EXPECT_NE(base, swapped);
    RewindWeek rekeyed = base;
    // The text may match while the locale key does not; the key is part of equality.
    rekeyed.titleByLocale = std::map<std::string, std::string>{{"kr", "스몰토크"}};
    EXPECT_NE(base, rekeyed);
    // Two of the three elements are equal and must collapse into one, which works only if equal
    // weeks also have equal hashes.
    EXPECT_EQ(std::unordered_set<RewindWeek>({base, base, swapped}).size(), 2u);
}

TEST(TutorWeeks, Previews) {
    const TutorWeek week = TutorWeek::preview();
    EXPECT_EQ(week.id, "preview-week");
    EXPECT_EQ(week.tutorId, "preview-tutor");
    EXPECT_EQ(week.weekNumber, 1);
    EXPECT_EQ(week.title, "Everyday Korean");
    // This preview starts on the current day, whereas the rewind preview below has a fixed date.
    EXPECT_EQ(week.startsOn, LocalDay::today());
    ASSERT_EQ(week.lessons.size(), 1u);
    EXPECT_EQ(week.lessons[0].id, TutorLesson::preview().id);
    EXPECT_FALSE(week.introVideoUrl || week.introImageUrl || week.titleByLocale);
    const RewindWeek rewind = RewindWeek::preview();
    EXPECT_EQ(rewind, RewindWeek::preview());
    EXPECT_EQ(rewind.startsOn, (LocalDay{2026, 4, 13}));
    EXPECT_EQ(rewind.weekNumber, 2);
    EXPECT_EQ(rewind.title, "Last Week's Theme");
}

}  // namespace

}  // namespace tutor_weeks_tests
