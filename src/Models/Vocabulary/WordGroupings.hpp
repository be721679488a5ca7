#pragma once

// Multi-word expressions of a caption segment ("give up"), named by the vocabulary-use
// positions of the lexicon entry that holds them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

struct WordGrouping {
    std::string id;
    std::string text;  // the words as they appear in the caption
    std::optional<std::string> translation;
    std::optional<std::string> note;
    // Kept in the order received and not validated; a position naming no use stands for nothing.
    std::optional<std::vector<std::int64_t>> componentPositions;
};
BOOST_DESCRIBE_STRUCT(WordGrouping, (), (id, text, translation, note, componentPositions))
TAVLIO_EQUATABLE(WordGrouping)
