#pragma once

// Short questions a lesson asks about what is said in its video, each tied to one caption
// sentence, and the learner's answers to them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"

// One question. Nothing checks the answer index against the options, and the kind is the
// service's text, kept whatever it says.
struct ComprehensionQuestion {
    std::string id;
    std::string captionSegmentId;  // the caption sentence the question is about
    std::string questionType;      // "true_false", "single_choice", or any other text
    std::string prompt;
    std::vector<std::string> options;
    std::int64_t correctOptionIndex = 0;
    std::optional<std::string> audioUrl;

    // The display name of the question's kind: "True or False", "Multiple Choice", or any other
    // kind made readable ("fill_in_blank" gives "Fill In Blank").
    std::string questionTypeLabel() const;
};
BOOST_DESCRIBE_STRUCT(ComprehensionQuestion, (),
                      (id, captionSegmentId, questionType, prompt, options, correctOptionIndex, audioUrl))

// The learner's answer to one question, sent back with the lesson's progress.
struct ComprehensionResponse {
    std::string questionId;
    std::int64_t selectedOptionIndex = 0;
};
BOOST_DESCRIBE_STRUCT(ComprehensionResponse, (), (questionId, selectedOptionIndex))
