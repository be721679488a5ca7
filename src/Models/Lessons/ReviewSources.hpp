#pragma once

// Two small records a tutor lesson lists: the earlier lessons a review lesson revisits, and
// ideas for starting a conversation.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/LessonSections.hpp"
#include "Models/RecordEquality.hpp"

// A category, a format and a script, as the service writes them. Equal and hashed by the three.
struct ConversationStarterIdea {
    std::string category;
    std::string format;
    std::string script;
};
BOOST_DESCRIBE_STRUCT(ConversationStarterIdea, (), (category, format, script))
TAVLIO_EQUATABLE(ConversationStarterIdea)

// One earlier lesson a review lesson revisits, with its content and the tutor's notes on it.
// Identified by id; no equality.
struct ReviewSourceLesson {
    std::string id;
    std::string tutorId;
    std::string contentId;
    std::optional<std::string> lessonType;
    std::string title = "no_title";  // when the service leaves the title out
    std::optional<std::map<std::string, std::string>> titleByLocale;
    std::optional<std::string> category;
    std::optional<std::string> introVideoUrl;
    std::optional<std::string> outroVideoUrl;
    std::optional<std::vector<LessonSection>> sections;
    ContentItem content;
    std::optional<std::map<std::string, TutorAnnotation>> captionAnnotations;
    std::optional<std::map<std::string, TutorAnnotation>> definitionAnnotations;
};
BOOST_DESCRIBE_STRUCT(ReviewSourceLesson, (),
                      (id, tutorId, contentId, lessonType, title, titleByLocale, category, introVideoUrl, outroVideoUrl,
                       sections, content, captionAnnotations, definitionAnnotations))

template <>
struct codec::CodingTraits<ReviewSourceLesson> {
    static constexpr auto defaulted = codec::members(&ReviewSourceLesson::title);
};
