/*
 * Tests group records from decoding to the texts shown for places left, weekday and start time.
 * Most tests take a fresh copy of one fixture and overwrite the fields under test. Decoding
 * accepts odd numbers and unparsable times, so the derived methods have to cope with them, and the
 * tables concentrate on those inputs. Preferred languages and the localization provider are shared
 * state: a scope object sets the languages back to English, and the provider is cleared by hand.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"
#include "Models/Community/InnerCircles.hpp"
#include "support/RecordTests.hpp"
#include "support/TimeZoneScope.hpp"

namespace inner_circles_tests {
namespace {

// Decodes anew on each call, so tests can modify their copy, and two calls give equal but separate
// values.
InnerCircle circle() { return codec::decode<InnerCircle>(fixture("contracts/InnerCircle.json")); }

// The locale's own spacing before a day period may be a narrow no-break space; compare words.
std::string plainSpaces(std::string text) {
    // In UTF-8 these spaces take three and two bytes, so the replacement uses the length of the
    // one being searched for. Each pass removes one occurrence and puts in an ordinary space,
    // which cannot match again, so the loop ends.
    for (const std::string narrow : {"\u202f", "\u00a0"})
        for (auto at = text.find(narrow); at != std::string::npos; at = text.find(narrow))
            text.replace(at, narrow.size(), " ");
    return text;
}

// Keeps the preferred language for the lifetime of the object. The destructor sets "en" and does
// not restore the earlier list, so an inner scope would also end the effect of an outer one.
class LanguageScope {
public:
    explicit LanguageScope(std::string language) { Locale::setPreferredLanguages({std::move(language)}); }
    ~LanguageScope() { Locale::setPreferredLanguages({"en"}); }
};

}  // namespace

TEST(InnerCircles, DecodingEdges) {
    const JSONValue full = fixtureValue("contracts/InnerCircle.json");
    EXPECT_FALSE(codec::decode<InnerCircle>(edited(full, {"price_cents"}, nullptr)).priceCents);
    // Decoding does not check ranges. Weekday 9 is kept here, and it is weekdayPluralName that
    // answers numbers outside 0 to 6 with an empty name.
    EXPECT_EQ(codec::decode<InnerCircle>(edited(full, {"weekday"}, 9)).weekday, 9);
    EXPECT_EQ(codec::decode<InnerCircle>(edited(full, {"current_member_count"}, 11)).currentMemberCount, 11);
    expectDecodeFailure<InnerCircle>(
        {"no tutor", edited(full, {"tutor_name"}, std::nullopt), "keyNotFound", "tutorName"});
    expectDecodeFailure<WaitlistStatus>({"no waitlist flag", R"({"is_eligible":true})", "keyNotFound", "isOnWaitlist"});

    const auto available = codec::decode<AvailableInnerCirclesResponse>(R"({"inner_circles":[]})");
    EXPECT_TRUE(available.innerCircles.empty());
    EXPECT_FALSE(available.waitlist);
    // The absent waitlist is omitted on encoding, while the empty list of circles is written.
    EXPECT_EQ(keysOf(codec::encodeToValue(available)), (std::vector<std::string>{"inner_circles"}));
    const JSONValue availableFull = fixtureValue("contracts/AvailableInnerCirclesResponse.json");
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no circles", R"({"waitlist":{"is_eligible":true,"is_on_waitlist":false}})", "keyNotFound",
              "innerCircles"},
             {"a circle without a capacity", edited(availableFull, {"inner_circles", "0", "capacity"}, std::nullopt),
              "keyNotFound", "innerCircles \u2192 Index 0 \u2192 capacity"},
         })
        expectDecodeFailure<AvailableInnerCirclesResponse>(failure);

    // Both forms mean no circle, and both encode to "{}", so an incoming null is not reproduced.
    for (const char* json : {"{}", R"({"inner_circle":null})"}) {
        const auto mine = codec::decode<MyInnerCircleResponse>(json);
        EXPECT_FALSE(mine.innerCircle) << json;
        EXPECT_EQ(codec::encode(mine), "{}");
    }
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no flag", "{}", "keyNotFound", "isOnWaitlist"},
             {"flag as a number", R"({"is_on_waitlist":1})", "typeMismatch", "isOnWaitlist"},
         })
        expectDecodeFailure<WaitlistOpResponse>(failure);
    EXPECT_EQ(codec::encode(SwitchInnerCircleBody{""}), R"({"target_inner_circle_id":""})");
}

TEST(InnerCircles, SpotsRemaining) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t capacity, members;
        std::int64_t remaining;
        std::string text;
    };
    // The result is capacity minus members, with 0 as the floor: 8 - 5 gives 3, while 8 - 11 gives
    // 0 and "Full". A negative count adds places, so 8 - (-2) is 10. For {max, -1} the true result
    // is one above the largest 64-bit value and stays at that maximum. For {min, 1}, wrapping
    // round would show a huge number of places instead of "Full".
    const Case cases[] = {
        {8, 5, 3, "3 spots remaining"},
        {8, 7, 1, "1 spot remaining"},
        {8, 8, 0, "Full"},
        {8, 11, 0, "Full"},
        {0, 0, 0, "Full"},
        {8, -2, 10, "10 spots remaining"},
        // Differences beyond 64 bits saturate instead of wrapping round.
        {max, -1, max, std::to_string(max) + " spots remaining"},
        {min, 1, 0, "Full"},
        {max, min, max, std::to_string(max) + " spots remaining"},
        {min, max, 0, "Full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + " - " + std::to_string(c.members));
        InnerCircle value = circle();
        value.capacity = c.capacity;
        value.currentMemberCount = c.members;
        EXPECT_EQ(value.spotsRemaining(), c.remaining);
        EXPECT_EQ(value.spotsRemainingText(), c.text);
    }
    // The provider translates the pattern before the number is filled in, so the key contains %lld
    // and not 3. Other keys and tables get no translation from it.
    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        if (table == "Localizable" && key == "%lld spots remaining") return "Noch %lld Plätze";
        return std::nullopt;
    });
    EXPECT_EQ(circle().spotsRemainingText(), "Noch 3 Plätze");
    // Later tests expect the English texts, so the provider must not outlive this check.
    Localization::setProvider({});
}

TEST(InnerCircles, WeekdaysAndSchedule) {
    // Numbering starts with Sunday at 0 and ends with Saturday at 6. Other numbers, however
    // extreme, give an empty name instead of reading outside a list of names.
    const std::pair<std::int64_t, std::string> days[] = {
        {0, "Sundays"},   {1, "Mondays"},
        {2, "Tuesdays"},  {3, "Wednesdays"},
        {4, "Thursdays"}, {5, "Fridays"},
        {6, "Saturdays"}, {7, ""},
        {-1, ""},         {std::numeric_limits<std::int64_t>::min(), ""}};
    for (const auto& [number, name] : days) EXPECT_EQ(InnerCircle::weekdayPluralName(number), name) << number;

    // The expected "7:30 PM" depends on a language with a twelve-hour clock, so it is fixed for
    // the rest of the test.
    LanguageScope english("en-US");
    InnerCircle value = circle();
    EXPECT_EQ(plainSpaces(value.scheduleText()), "Mondays at 7:30 PM");
    value.weekday = 7;
    // The missing weekday name leaves the rest of the pattern as it is, including the leading
    // space.
    EXPECT_EQ(plainSpaces(value.scheduleText()), " at 7:30 PM");
}

TEST(InnerCircles, LocalStartTime) {
    struct Case {
        const char* language;
        const char* start;
        const char* shown;
    };
    // The language decides the format: 19:30 becomes "7:30 PM" in en-US and stays "19:30" in
    // de-DE. Text that is not a valid time, including "25:99", is returned unchanged.
    const Case cases[] = {
        {"en-US", "19:30", "7:30 PM"},
        {"en-US", "07:05", "7:05 AM"},
        {"de-DE", "19:30", "19:30"},
        {"en-US", "noon", "noon"},
        {"en-US", "", ""},
        {"en-US", "25:99", "25:99"},
    };
    // The expected text is the same for every zone: the start time is already a local clock time
    // and must not be shifted by an offset.
    for (const char* zone : {"UTC", "Asia/Seoul", "America/Los_Angeles"}) {
        testing_support::TimeZoneScope scope(zone);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.language + " " + c.start);
            // Ends with each pass, so the next row starts from English again.
            LanguageScope language(c.language);
            InnerCircle value = circle();
            value.startTimeLocal = c.start;
            EXPECT_EQ(plainSpaces(value.localStartTimeText()), c.shown);
        }
    }
}

TEST(InnerCircles, NextOccurrence) {
    struct Case {
        const char* text;
        std::optional<Date> date;
    };
    // 19:30 at +09:00 is 10:30 UTC, so the first two rows name one instant. Milliseconds are
    // refused even when they are zero, and a date without a time is not enough.
    const Date at = DateFormat::makeDate(2026, 4, 13, 10, 30, 0);
    for (const Case& c :
         {Case{"2026-04-13T10:30:00Z", at}, Case{"2026-04-13T19:30:00+09:00", at},
          Case{"2026-04-13T10:30:00.000Z", std::nullopt}, Case{"2026-04-13", std::nullopt}, Case{"", std::nullopt}}) {
        InnerCircle value = circle();
        value.nextOccurrenceIso = c.text;
        EXPECT_EQ(value.nextOccurrenceDate(), c.date) << c.text;
    }
}

TEST(InnerCircles, EqualityAndHashing) {
    const InnerCircle base = circle();
    InnerCircle noPrice = base;
    noPrice.priceCents.reset();
    InnerCircle otherPrice = base;
    otherPrice.priceCents = 1600;
    InnerCircle fuller = base;
    // Must differ from the fixture's member count, or fuller would equal base.
    fuller.currentMemberCount = 6;
    EXPECT_NE(base, noPrice);
    EXPECT_NE(base, otherPrice);
    EXPECT_NE(base, fuller);
    EXPECT_EQ(fuller.id, base.id);
    // Uses two separately decoded circles, so the hash has to depend on the values and not on the
    // object.
    EXPECT_EQ(std::hash<InnerCircle>{}(base), std::hash<InnerCircle>{}(circle()));
    // Four circles go in, but circle() equals base, so three remain. An absent price and a price
    // of 1600 count as separate values.
    const std::unordered_set<InnerCircle> set{base, noPrice, otherPrice, circle()};
    EXPECT_EQ(set.size(), 3u);

    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro arguments at the commas inside them.
    EXPECT_NE((InnerCircleMembership{"circle-7", "2026-03-01"}), (InnerCircleMembership{"circle-7", "2026-03-02"}));
    EXPECT_EQ((WaitlistStatus{true, false}), (WaitlistStatus{true, false}));
    EXPECT_NE((WaitlistStatus{true, false}), (WaitlistStatus{false, false}));
}
}  // namespace inner_circles_tests
