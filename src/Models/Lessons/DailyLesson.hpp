#pragma once

// A short dated lesson the service prepares for one language profile of a learner: a titled
// audio recording with a transcript, featuring lesson characters, that introduces some entries
// and reviews others and is due on a given day.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/URL.hpp"

struct Lesson {
    std::string id;
    std::string languageProfileId;
    std::string title;
    std::int64_t durationMinutes = 0;
    std::vector<std::string> newEntries;
    std::vector<std::string> reviewEntries;
    std::optional<URL> audioUrl;  // a present text that is no URL fails the lesson
    std::optional<URL> transcriptUrl;
    std::vector<std::string> characterIds;  // ids of lesson characters
    Date dateToBeCompletedOn{};
    std::optional<Date> completedAt;  // none while the lesson is open
    Date createdAt{};

    // A sample lesson for design-time previews, built once: due and created when first asked
    // for, not completed.
    static const Lesson& preview();
};
BOOST_DESCRIBE_STRUCT(Lesson, (),
                      (id, languageProfileId, title, durationMinutes, newEntries, reviewEntries, audioUrl,
                       transcriptUrl, characterIds, dateToBeCompletedOn, completedAt, createdAt))
