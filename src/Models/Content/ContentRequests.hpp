#pragma once

// The bodies of the content endpoints: a flagged caption, a video to import, the learner's
// interaction with a video and the change of a day's assignment.

#include <cstdint>
#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/ContentInteraction.hpp"

struct FlagContentBody {
    std::string contentId;
    std::string captionSegmentId;
    std::optional<std::string> userMessage;
};
BOOST_DESCRIBE_STRUCT(FlagContentBody, (), (contentId, captionSegmentId, userMessage))

struct ImportContentBody {
    std::string url;  // the address's absolute text, query and fragment included
};
BOOST_DESCRIBE_STRUCT(ImportContentBody, (), (url))

// Each value only when present, never as null.
struct UpsertUserContentInteractionPayload {
    std::optional<bool> isFavorited;
    std::optional<std::int64_t> rating;
    std::optional<double> watchProgressSeconds;
    std::optional<bool> didFinish;
    std::optional<bool> didSwipeAway;

    // The interaction field for field: its favourite flag, progress and finish flag always
    // (false and zero included), its rating and swipe-away mark only when it has them.
    static UpsertUserContentInteractionPayload from(const UserContentInteraction& interaction) {
        return {interaction.isFavorited, interaction.rating, interaction.watchProgressSeconds, interaction.didFinish,
                interaction.didSwipeAway};
    }
};
BOOST_DESCRIBE_STRUCT(UpsertUserContentInteractionPayload, (),
                      (isFavorited, rating, watchProgressSeconds, didFinish, didSwipeAway))

namespace API::Content {

// Each value only when given: none at all sends an empty object.
struct UpdateDailyAssignmentPayload {
    std::optional<bool> didComplete;
    std::optional<std::int64_t> rating;
    std::optional<std::string> feedback;
};
BOOST_DESCRIBE_STRUCT(UpdateDailyAssignmentPayload, (), (didComplete, rating, feedback))

}  // namespace API::Content
