#pragma once

// The people who appear in a lesson, each with a name, a short biography and a picture.

#include <optional>
#include <string>

#include "Codec/CodingTraits.hpp"
#include "Foundation/URL.hpp"
#include "Models/RecordEquality.hpp"

struct LessonCharacter {
    std::string id;
    std::string name;
    std::string bio;
    std::string profilePictureUrl;  // text as sent; may be empty

    // The picture's address parsed on every read; nothing for an empty or unparseable text.
    std::optional<URL> profilePictureURL() const;

    // A sample character for design-time previews, built once: no picture.
    static const LessonCharacter& preview();
};
BOOST_DESCRIBE_STRUCT(LessonCharacter, (), (id, name, bio, profilePictureUrl))
TAVLIO_EQUATABLE(LessonCharacter)
