#pragma once

// Inner circles: small groups of learners that meet a tutor every week, a membership of one,
// the user's standing on the waitlist, and the answers and bodies of the inner-circle
// endpoints.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Models/RecordEquality.hpp"

struct InnerCircle {
    std::string id;
    std::string name;
    std::int64_t weekday = 0;    // 0 Sunday ... 6 Saturday; any integer decodes
    std::string startTimeLocal;  // "HH:mm" in the circle's own time
    std::int64_t durationMinutes = 0;
    std::string timezone;
    std::int64_t capacity = 0;
    std::int64_t currentMemberCount = 0;  // may exceed the capacity
    std::string nextOccurrenceIso;        // ISO-8601 text as sent
    std::string tutorName;
    std::optional<std::int64_t> priceCents;

    // Places left, never below 0, and saturated rather than overflowing for extreme counts.
    std::int64_t spotsRemaining() const;
    // "Full", "1 spot remaining" or "%lld spots remaining", localised.
    std::string spotsRemainingText() const;
    // "%@ at %@": the plural weekday and the start time.
    std::string scheduleText() const;
    // The start time in the user's clock style ("7:30 PM", "19:30"), the same hour and minute
    // whatever the device's zone; the text unchanged when it is not "HH:mm".
    std::string localStartTimeText() const;
    // The next meeting read as an internet date-time (no fractions); nothing otherwise.
    std::optional<Date> nextOccurrenceDate() const { return DateFormat::parseInternetDateTime(nextOccurrenceIso); }

    // "Sundays" ... "Saturdays" for 0 ... 6, localised; "" for any other number.
    static std::string weekdayPluralName(std::int64_t weekday);
};
BOOST_DESCRIBE_STRUCT(InnerCircle, (),
                      (id, name, weekday, startTimeLocal, durationMinutes, timezone, capacity, currentMemberCount,
                       nextOccurrenceIso, tutorName, priceCents))
TAVLIO_EQUATABLE(InnerCircle)

struct InnerCircleMembership {
    std::string innerCircleId;
    std::string joinedAt;  // the service's text, never parsed
};
BOOST_DESCRIBE_STRUCT(InnerCircleMembership, (), (innerCircleId, joinedAt))
TAVLIO_EQUATABLE(InnerCircleMembership)

struct WaitlistStatus {
    bool isEligible = false;
    bool isOnWaitlist = false;
};
BOOST_DESCRIBE_STRUCT(WaitlistStatus, (), (isEligible, isOnWaitlist))
TAVLIO_EQUATABLE(WaitlistStatus)

// The circles open to the user and, when the service says, the user's waitlist state.
struct AvailableInnerCirclesResponse {
    std::vector<InnerCircle> innerCircles;
    std::optional<WaitlistStatus> waitlist;
};
BOOST_DESCRIBE_STRUCT(AvailableInnerCirclesResponse, (), (innerCircles, waitlist))

// The user's circle; an empty object when the user belongs to none.
struct MyInnerCircleResponse {
    std::optional<InnerCircle> innerCircle;
};
BOOST_DESCRIBE_STRUCT(MyInnerCircleResponse, (), (innerCircle))

struct WaitlistOpResponse {
    bool isOnWaitlist = false;
};
BOOST_DESCRIBE_STRUCT(WaitlistOpResponse, (), (isOnWaitlist))

struct SwitchInnerCircleBody {
    std::string targetInnerCircleId;
};
BOOST_DESCRIBE_STRUCT(SwitchInnerCircleBody, (), (targetInnerCircleId))
