#pragma once

#include <string>

#include "Codec/CodingTraits.hpp"

// The answers of the two calls behind a spoken answer to a lesson's free-response prompt.

// Where the recording of an answer is to be uploaded, and where the stored recording can be
// read afterwards. Both are kept as the service sent them: nothing in the client loads them.
struct FreeResponseAudioUploadUrls {
    std::string uploadUrl;
    std::string downloadUrl;
};
BOOST_DESCRIBE_STRUCT(FreeResponseAudioUploadUrls, (), (uploadUrl, downloadUrl))

namespace API::Lessons {

// What the service recognised in a recording.
struct TranscribeResponseResult {
    std::string text;
};
BOOST_DESCRIBE_STRUCT(TranscribeResponseResult, (), (text))

}  // namespace API::Lessons
