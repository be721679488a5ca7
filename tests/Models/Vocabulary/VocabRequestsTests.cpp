/*
 * Checks the JSON that note and caption-view requests write, and that the response to a
 * caption-view request refuses missing or mistyped counts.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Vocabulary/VocabRequests.hpp"
#include "support/Decoding.hpp"

namespace vocab_requests_tests {
namespace {

TEST(VocabRequests, AbsentValuesAreLeftOutAndEmptyOnesSent) {
    struct Case {
        const char* name;
        std::string written;
        const char* expected;
    };
    // An omitted note leaves no key, while an empty note is sent as "". The id list is written
    // even when empty, as [].
    const Case cases[] = {
        {"only a term", codec::encode(CreateVocabNotePayload{"t1"}), R"({"vocab_term_id":"t1"})"},
        {"an empty note", codec::encode(CreateVocabNotePayload{"t1", ""}), R"({"vocab_term_id":"t1","user_note":""})"},
        {"no note text", codec::encode(UpdateVocabNotePayload{}), "{}"},
        {"no ids, no lesson", codec::encode(RegisterCaptionViewsPayload{}), R"({"caption_segment_ids":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares parsed values, so spacing in the written text does not matter.
        EXPECT_EQ(codec::parseJSON(c.written), codec::parseJSON(c.expected));
    }
}

TEST(VocabRequests, BothCountsAreRequiredWholeNumbers) {
    // A count is neither defaulted to zero when missing nor converted from the text "1".
    const std::vector<testing_support::DecodeFailure> cases = {
        {"no notes count", R"({"views_created":1})", "keyNotFound", "notesUpdated"},
        {"views as text", R"({"views_created":"1","notes_updated":0})", "typeMismatch", "viewsCreated"},
    };
    for (const auto& failure : cases) testing_support::expectDecodeFailure<RegisterCaptionViewsResponse>(failure);
}

}  // namespace
}  // namespace vocab_requests_tests
