#pragma once

// The live classes a tutor holds: one scheduled session, and a pending request to review a
// past classroom. Both equal and hashed by every member.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/DateFormatter.hpp"
#include "Models/RecordEquality.hpp"

struct LiveSession {
    std::string id;
    std::string title;
    std::optional<std::string> joinUrl;  // texts as sent; nothing parses them
    Date startsAt;
    Date endsAt;
    std::optional<std::string> backgroundUrl;
    std::optional<std::string> innerCircleId;  // when the class belongs to an inner circle

    // "Starting soon", or "Starts in 2d 3h", "Starts in 4h 5m", "Starts in 12m" counted from now.
    std::string countdownLabel(Date now) const;
    // "Today, 7:00 PM" / "Tomorrow, ..." by the system clock; "This Friday, ...", "Next Friday,
    // ..." by the day of now; otherwise "Apr 13, ...".
    std::string dayLabel(Date now) const;

    // The one short time-of-day formatter every day label shares, made on first use in the
    // locale of that moment.
    static const DateFormatter& timeFormatter();
};
BOOST_DESCRIBE_STRUCT(LiveSession, (), (id, title, joinUrl, startsAt, endsAt, backgroundUrl, innerCircleId))
TAVLIO_EQUATABLE(LiveSession)

struct LiveClassroomReviewPrompt {
    std::string classroomId;
    std::string classroomTitle;

    const std::string& id() const { return classroomId; }
};
BOOST_DESCRIBE_STRUCT(LiveClassroomReviewPrompt, (), (classroomId, classroomTitle))
TAVLIO_EQUATABLE(LiveClassroomReviewPrompt)
