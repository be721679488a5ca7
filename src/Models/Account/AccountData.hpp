#pragma once

#include <optional>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Community/ActiveLearners.hpp"
#include "Models/Content/Categories.hpp"
#include "Models/Content/ContentSource.hpp"
#include "Models/Lessons/CourseDetail.hpp"
#include "Models/Lessons/Explore.hpp"
#include "Models/Lessons/LessonsFeed.hpp"
#include "Models/Lessons/LiveSession.hpp"
#include "Models/Lessons/Tutor.hpp"
#include "Models/Lessons/TutorWeeks.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Models/Users/CommunityActivity.hpp"
#include "Models/Users/Journey.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Users/LanguageProfile.hpp"
#include "Models/Users/User.hpp"

// The account snapshot the service answers to "GET /account": the signed-in person with their
// language profile, and the home data of the phone client. Decoded, never sent. Four members
// are required; six fall back to an empty value when their key is missing or null; the rest
// stay absent then. A present value that does not decode fails the whole snapshot, fallback or
// not.
struct AccountData {
    User user;
    LanguageProfile languageProfile;
    OrganizedCategories allCategoriesOrganized;
    std::vector<ContentTrack> allTracks;
    CommunityActivity communityActivity;
    std::vector<Tutor> tutors;
    std::vector<Language> supportedContentLanguages;
    std::optional<ActiveLearnersResponse> activeLearners;
    std::optional<std::vector<ExploreRegion>> exploreRegions;  // absent and empty differ
    API::Content::WeeklyContentResponse currentWeek = API::Content::WeeklyContentResponse::empty();
    std::optional<API::Courses::CourseDetailResponse> currentCourse;
    RewindWeeksResponse rewindFirstPage = RewindWeeksResponse::empty();
    API::Content::DailyAssignmentsResponse dailyAssignments = API::Content::DailyAssignmentsResponse::empty();
    std::optional<LiveSession> liveSession;
    std::optional<LiveSession> recentLiveSession;
    std::optional<LiveClassroomReviewPrompt> liveSessionReviewPrompt;
    std::optional<API::Lessons::LessonsFeedResponse> feed;
    std::optional<JourneyState> journey;

    // The design-time sample: the sample user, profile, taxonomy, one track and one tutor, no
    // community activity, empty fallbacks and nothing optional. Built once, on first use.
    static const AccountData& preview();
};
BOOST_DESCRIBE_STRUCT(AccountData, (),
                      (user, languageProfile, allCategoriesOrganized, allTracks, communityActivity, tutors,
                       supportedContentLanguages, activeLearners, exploreRegions, currentWeek, currentCourse,
                       rewindFirstPage, dailyAssignments, liveSession, recentLiveSession, liveSessionReviewPrompt, feed,
                       journey))

template <>
struct codec::CodingTraits<AccountData> {
    static constexpr auto defaulted =
        codec::members(&AccountData::allTracks, &AccountData::tutors, &AccountData::supportedContentLanguages,
                       &AccountData::currentWeek, &AccountData::rewindFirstPage, &AccountData::dailyAssignments);
};
