#pragma once

// Who completed one tutor lesson: the service's count of all completions and the learners it
// chose to send, each with the written or recorded answer given in the lesson and the sections
// completed. Nothing checks the list against the count.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/URL.hpp"
#include "Models/Lessons/LessonSectionType.hpp"
#include "Models/RecordEquality.hpp"

// One learner who completed the lesson. Identified by id; equal by every member.
struct MiniCompletionUser {
    std::string id;
    std::string name;
    std::optional<URL> profilePictureUrl;
    std::optional<std::string> freeResponseText;
    std::optional<URL> freeResponseAudioUrl;
    // In the service's order; a section named twice stays twice. Names the client cannot read
    // are dropped when decoding, and "ai_conversation" reads as the conversation section.
    std::vector<LessonSectionType> completedSections;
    bool isHiddenFromOthers = false;

    // A sample learner for design-time previews.
    static MiniCompletionUser preview();
};
BOOST_DESCRIBE_STRUCT(MiniCompletionUser, (),
                      (id, name, profilePictureUrl, freeResponseText, freeResponseAudioUrl, completedSections,
                       isHiddenFromOthers))
TAVLIO_EQUATABLE(MiniCompletionUser)

template <>
struct codec::CodingTraits<MiniCompletionUser> {
    static constexpr auto defaulted =
        codec::members(&MiniCompletionUser::completedSections, &MiniCompletionUser::isHiddenFromOthers);
    // Any list of texts is accepted; names of sections the client does not know are left out.
    static constexpr auto readers =
        codec::members(codec::readWith(&MiniCompletionUser::completedSections, &readServerSectionList));
};

struct LessonCompletions {
    std::int64_t totalCompletions = 0;
    std::vector<MiniCompletionUser> users;

    // The count, "-" and the first learner's id, or "empty" without learners: "3-u1", "0-empty".
    std::string id() const;
    // First every learner with a picture or with the signed-in user's id, then the others,
    // each group in the list's order.
    std::vector<MiniCompletionUser> orderedUsers(const std::optional<std::string>& signedInUserId) const;
    // Records a learner's completion: replaces the first entry with the same id in place, or
    // puts the learner first and counts one more completion.
    void upsert(MiniCompletionUser user);

    // No completions and no learners.
    static LessonCompletions empty();
    // Three completions and the sample learner.
    static LessonCompletions preview();
};
BOOST_DESCRIBE_STRUCT(LessonCompletions, (), (totalCompletions, users))
TAVLIO_EQUATABLE(LessonCompletions)
