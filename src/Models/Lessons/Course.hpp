#pragma once

// One course a tutor offers, as the tutor's profile summarises it: titles, difficulty,
// thumbnail, position, whether new lessons arrived, whether it is active and the learner's
// count of completed sections. Identified by id; equal by every member, not hashed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/RecordEquality.hpp"

struct Course {
    std::string id;
    std::string title;
    std::optional<std::map<std::string, std::string>> titleByLocale;  // keys are the service's locales
    std::optional<std::string> difficulty;
    std::optional<std::string> thumbnailImageUrl;
    std::int64_t position = 0;
    bool hasNewLessons = false;  // false when the service leaves it out
    std::optional<bool> isActive;
    std::optional<std::int64_t> completedSections;
    std::optional<std::int64_t> totalSections;

    // The thumbnail text as a URL; nothing when it is absent, empty or does not parse.
    std::optional<URL> thumbnailImageURL() const { return parseURL(thumbnailImageUrl); }
};
BOOST_DESCRIBE_STRUCT(Course, (),
                      (id, title, titleByLocale, difficulty, thumbnailImageUrl, position, hasNewLessons, isActive,
                       completedSections, totalSections))
TAVLIO_EQUATABLE(Course)

template <>
struct codec::CodingTraits<Course> {
    static constexpr auto defaulted = codec::members(&Course::hasNewLessons);
};
