#pragma once

// Per-emoji reaction summaries that the service attaches to chat messages and to tutors'
// caption and vocabulary annotations, and its answer to a reaction toggle.

#include <cstdint>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

// One emoji on one reacted object: how many users chose it and whether the signed-in user is
// among them. Lists of summaries stay in the order the service sent them, duplicates included.
struct ReactionSummary {
    std::string emoji;
    std::int64_t count = 0;    // a screen may update it after a toggle
    bool reactedByMe = false;  // likewise
};
BOOST_DESCRIBE_STRUCT(ReactionSummary, (), (emoji, count, reactedByMe))
TAVLIO_EQUATABLE(ReactionSummary)

// The service's word for what a toggle did; the client interprets no value of it.
struct ToggleReactionResponse {
    std::string action;

    bool operator==(const ToggleReactionResponse&) const = default;
};
BOOST_DESCRIBE_STRUCT(ToggleReactionResponse, (), (action))
