#pragma once

// One course in detail: its header, its units of tutor lessons in the service's order, and the
// lesson the learner stands at. The header holds the same first six members as Course.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/CourseUnit.hpp"
#include "Models/RecordEquality.hpp"

namespace API::Courses {

// Equal by every member; an absent and an empty title map are unequal.
struct CourseHeader {
    std::string id;  // what the course detail is requested by
    std::string title;
    std::optional<std::map<std::string, std::string>> titleByLocale;  // keys are the service's locales
    std::optional<std::string> difficulty;                            // free text, not a level
    std::optional<std::string> thumbnailImageUrl;                     // kept as text, not parsed
    std::int64_t position = 0;
};
BOOST_DESCRIBE_STRUCT(CourseHeader, (), (id, title, titleByLocale, difficulty, thumbnailImageUrl, position))
TAVLIO_EQUATABLE(CourseHeader)

// No equality.
struct CourseDetailResponse {
    CourseHeader course;
    std::vector<CourseUnit> units;  // as sent: neither sorted nor filtered
    std::optional<std::string> currentLessonId;
};
BOOST_DESCRIBE_STRUCT(CourseDetailResponse, (), (course, units, currentLessonId))

}  // namespace API::Courses
