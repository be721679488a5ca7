#pragma once

// The answers of the ways besides the feed to discover lessons: today's drop, the lessons
// pinned on the explore map, the favourite lessons, one lesson in full and the explore
// regions. Read only; the arrays keep the service's order and one bad element fails the answer.

#include <optional>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/Explore.hpp"
#include "Models/Lessons/TutorLesson.hpp"

namespace API::Lessons {

struct TodaysDropResponse {
    std::optional<TutorLesson> drop;  // none when nothing dropped today
    bool isCompletedToday = false;
};
BOOST_DESCRIBE_STRUCT(TodaysDropResponse, (), (drop, isCompletedToday))

struct ExploreLessonsResponse {
    std::vector<MapLesson> lessons;
};
BOOST_DESCRIBE_STRUCT(ExploreLessonsResponse, (), (lessons))

struct FavoriteLessonsResponse {
    std::vector<TutorLesson> lessons;
};
BOOST_DESCRIBE_STRUCT(FavoriteLessonsResponse, (), (lessons))

// The envelope of a full lesson; the endpoint hands on only the lesson inside.
struct Wrapper {
    TutorLesson lesson;
};
BOOST_DESCRIBE_STRUCT(Wrapper, (), (lesson))

}  // namespace API::Lessons

namespace API::Explore {

struct ExploreRegionsResponse {
    std::vector<ExploreRegion> regions;
};
BOOST_DESCRIBE_STRUCT(ExploreRegionsResponse, (), (regions))

}  // namespace API::Explore
