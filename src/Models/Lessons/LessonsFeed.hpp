#pragma once

// The lessons feed: every lesson the home screen may show, the filters a learner can set, an
// optional difficulty selector, the order of the lessons for each combination of choices, the
// lesson last worked on, a small configuration and the layout of the shelves.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/RecordEquality.hpp"

namespace API::Lessons {

// One choice of a filter or of the difficulty selector; its identity is its value.
struct FeedFilterOption {
    std::string value;  // what a selection stores and selection keys are built from
    std::string label;

    const std::string& id() const { return value; }
};
BOOST_DESCRIBE_STRUCT(FeedFilterOption, (), (value, label))
TAVLIO_EQUATABLE(FeedFilterOption)

// One filter the learner can set.
struct FeedFilterDefinition {
    std::string id;
    std::string label;
    std::string defaultValue;  // in force while the learner has chosen none
    std::vector<FeedFilterOption> options;
};
BOOST_DESCRIBE_STRUCT(FeedFilterDefinition, (), (id, label, defaultValue, options))
TAVLIO_EQUATABLE(FeedFilterDefinition)

// The difficulty choice offered with the feed: a filter's shape with the value in force.
struct DifficultySelector {
    std::string id;
    std::string label;
    std::string current;
    std::vector<FeedFilterOption> options;
};
BOOST_DESCRIBE_STRUCT(DifficultySelector, (), (id, label, current, options))
TAVLIO_EQUATABLE(DifficultySelector)

struct FeedConfig {
    std::int64_t resumeAfterDays = 0;  // taken over unchanged; nothing bounds it
};
BOOST_DESCRIBE_STRUCT(FeedConfig, (), (resumeAfterDays))
TAVLIO_EQUATABLE(FeedConfig)

// The home screen's shelves as lesson ids in display order; ids the feed does not hold are
// dropped by whoever looks them up.
struct FeedShelves {
    std::vector<std::string> hero;
    std::vector<std::string> new_;  // travels as "new"
    std::vector<std::string> recent;
    std::vector<std::string> tutorRow;
    // Lesson id to a hero tag's raw value; keys are data.
    std::optional<std::map<std::string, std::string>> heroTags;
};
BOOST_DESCRIBE_STRUCT(FeedShelves, (), (hero, new_, recent, tutorRow, heroTags))
TAVLIO_EQUATABLE(FeedShelves)

// No equality: a feed is compared through its parts.
struct LessonsFeedResponse {
    std::vector<TutorLesson> lessons;
    std::vector<FeedFilterDefinition> filters;
    std::optional<DifficultySelector> difficultySelector;
    // A filter-selection key to lesson ids in display order; keys are data.
    std::map<std::string, std::vector<std::string>> orderings;
    std::optional<std::string> lastWorkedLessonId;
    std::optional<FeedConfig> config;
    std::optional<FeedShelves> shelves;
};
BOOST_DESCRIBE_STRUCT(LessonsFeedResponse, (),
                      (lessons, filters, difficultySelector, orderings, lastWorkedLessonId, config, shelves))

}  // namespace API::Lessons

template <>
struct codec::CodingTraits<API::Lessons::FeedShelves> {
    static constexpr auto renamed = codec::members(codec::rename(&API::Lessons::FeedShelves::new_, "new"));
};
