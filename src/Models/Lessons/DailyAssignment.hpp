#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/Content/ContentItem.hpp"
#include "Models/Users/Days.hpp"

// The video assigned to the learner for one calendar day, with whether they completed it and
// their rating and written feedback. Identified by id; no equality of its own.
struct UserDailyAssignment {
    std::string id;
    LocalDay date;
    bool didComplete = false;
    std::optional<std::int64_t> rating;
    std::optional<std::string> feedback;
    ContentItem content;
};
BOOST_DESCRIBE_STRUCT(UserDailyAssignment, (), (id, date, didComplete, rating, feedback, content))
