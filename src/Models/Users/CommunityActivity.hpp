#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/StyledText.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Users/LanguageProfile.hpp"
#include "Models/Users/MiniUser.hpp"
#include "Models/Users/User.hpp"

// Today's activity of other learners as the service reports it: one page of summaries, how
// many learners completed today (a total for the day, not this page) and where the next page
// starts. Read-only data; the operations return new values.
struct CommunityActivity {
    std::vector<MiniUser> users;
    std::int64_t totalCompletedToday = 0;
    std::optional<std::int64_t> nextOffset;
    bool hasMore = false;

    // No users, total 0, no offset, no more.
    static CommunityActivity empty() { return {}; }
    // Three sample learners, total 3, for design-time previews.
    static CommunityActivity preview();

    std::vector<MiniUser> recentlyActiveUsers(Date now = MiniUser::now()) const;
    // Those who have not completed today's assignment, recently active ones first.
    std::vector<MiniUser> notYetCompletedUsers(Date now = MiniUser::now()) const;
    // Those who completed today's assignment or studied more than one second, and have today's
    // content; those with a picture first.
    std::vector<MiniUser> studiedTodayUsers() const;

    // The next page merged in: the first occurrence of each id wins; the total stays, the
    // page's offset and more-flag replace the current ones.
    CommunityActivity appending(const std::vector<MiniUser>& page, std::optional<std::int64_t> pageNextOffset,
                                bool pageHasMore) const;
    // The learner at the front, every earlier summary with the same id gone; a learner not
    // listed before raises the total by one.
    CommunityActivity recordingCompletion(const MiniUser& learner) const;

    // "n other(s) studied today" in white at 50% opacity, the first occurrence of the count's
    // digits bold in the accent colour.
    StyledText studiedTodayText(double fontSize) const;
};
BOOST_DESCRIBE_STRUCT(CommunityActivity, (), (users, totalCompletedToday, nextOffset, hasMore))

// Another learner's public profile: the user record with the learner's language profile. Equal
// when the users and the profiles are, each by its own equality (their ids).
struct FullUser {
    User user;
    LanguageProfile languageProfile;

    // The sample user with the sample Korean profile, for design-time previews.
    static FullUser preview();
};
BOOST_DESCRIBE_STRUCT(FullUser, (), (user, languageProfile))
TAVLIO_EQUATABLE(FullUser)
