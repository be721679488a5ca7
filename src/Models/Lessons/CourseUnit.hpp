#pragma once

// One unit of a course with the tutor lessons taught in it, in the service's order.
// Identified by id; no equality.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/Users/AppPreferences.hpp"

struct CourseUnit {
    std::string id;
    std::int64_t position = 0;  // as sent; neither sorted by nor checked
    std::optional<std::string> title;
    std::vector<TutorLesson> lessons;  // may be empty

    // The unit's own title when it is not empty, else its first lesson's title in the learner's
    // intro language; nothing for a unit without either.
    std::optional<std::string> displayTitle(const AppPreferences& preferences) const;
};
BOOST_DESCRIBE_STRUCT(CourseUnit, (), (id, position, title, lessons))
