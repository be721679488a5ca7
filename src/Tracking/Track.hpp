#pragma once

// The holder of the process-wide tracker and the vocabulary every analytics event, flag read
// and non-fatal report is made of. Raw values are what reaches the services.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "Codec/CodingTraits.hpp"

class TrackTemplate;
struct ProdTrackerEnvironment;

class Track {
public:
    Track() = delete;

    // The tracked object: prefix of every event name.
    enum class TrackObject {
        account,
        onboarding,
        app_review,
        notifications,
        video,
        application,
        error,
        community,
        lesson,
        vocab,
        voice
    };
    BOOST_DESCRIBE_NESTED_ENUM(TrackObject, account, onboarding, app_review, notifications, video, application, error,
                               community, lesson, vocab, voice)

    // Boolean feature flags.
    enum class FeatureFlag {
        favoriteFriendsOnboarding,
        ffo_isRequiredToSendTextEvenIfDidntShareContacts,
        appleBusinessChat,
        appleBusinessChatDuringOnboarding,
        skipPromptsFromBeginning,
        POOisRequired,
        POOcanSendTextsIndirectly,
        POOdoInvitesHavePhotos,
        POOisRequiredToSendText,
        POOcanToggleSendTextsIndirectly,
        smsUseBird,
    };

    // Multivariate flags; the answer is the variant served to this user.
    enum class Experiment {
        ffo_isRequiredToSendText,
        ffo_numberOfPrompts,
        ffo_textMessageBody,
        ffo_textMessageContext,
        ffo_shouldOfferSkipPeoplePromptsButton,
        ffo_shouldShowPlacePrompts,
        cmn_shouldShowNonConstraintToggle,
        POONumberOfInvites,
        POOPlusType,
        POOTextMessageBody,
    };
    BOOST_DESCRIBE_NESTED_ENUM(Experiment, ffo_isRequiredToSendText, ffo_numberOfPrompts, ffo_textMessageBody,
                               ffo_textMessageContext, ffo_shouldShowPlacePrompts, cmn_shouldShowNonConstraintToggle,
                               POONumberOfInvites, POOPlusType, POOTextMessageBody)

    // The variants of the experiments of the same names.
    struct Treatment {
        Treatment() = delete;
        enum class FFOIsRequiredToSendText { control, required };
        BOOST_DESCRIBE_NESTED_ENUM(FFOIsRequiredToSendText, control, required)
        enum class POOTextMessageBody {
            empty,
            wannaTryThis,
            weShouldTryThis,
            youWouldLikeThis,
            checkThisOut,
            heyYouWannaTryThis,
            downToTryThis
        };
        BOOST_DESCRIBE_NESTED_ENUM(POOTextMessageBody, empty, wannaTryThis, weShouldTryThis, youWouldLikeThis,
                                   checkThisOut, heyYouWannaTryThis, downToTryThis)
        enum class POOPlusType { plusone, plusn };
        BOOST_DESCRIBE_NESTED_ENUM(POOPlusType, plusone, plusn)
        enum class POONumberOfInvites { one, two, three, four, five };
        BOOST_DESCRIBE_NESTED_ENUM(POONumberOfInvites, one, two, three, four, five)
        enum class FFONumberOfPrompts { one, two, three, four, five };
        BOOST_DESCRIBE_NESTED_ENUM(FFONumberOfPrompts, one, two, three, four, five)
        enum class FFOTextMessageBody {
            weShouldTry,
            youShouldApplySo,
            iPutYouDown,
            iPutYouDownYouShouldTry,
            iPutYouDownIfYouTryEmoji
        };
        BOOST_DESCRIBE_NESTED_ENUM(FFOTextMessageBody, weShouldTry, youShouldApplySo, iPutYouDown,
                                   iPutYouDownYouShouldTry, iPutYouDownIfYouTryEmoji)
        enum class FFOTextMessageContext { centered, top, none };
        enum class CMNShouldShowNonConstraintToggle { control, shouldShow };
        BOOST_DESCRIBE_NESTED_ENUM(CMNShouldShowNonConstraintToggle, control, shouldShow)
    };

    enum class CrashDomain { app, notification };
    BOOST_DESCRIBE_NESTED_ENUM(CrashDomain, app, notification)
    enum class CrashCode { standard };

    // The current tracker: a development tracker until the production one is installed.
    // Main thread only, like every caller.
    static TrackTemplate& shared();
    // Replaces the tracker; the previous one is released.
    static void setShared(std::unique_ptr<TrackTemplate> tracker);
    // Replaces the development tracker by a new production tracker, whose set-up (analytics,
    // identity service with remote configuration, crash reporting) runs before this returns.
    static void useProductionTracker();
    static void useProductionTracker(const ProdTrackerEnvironment& environment);
    // The application's start-up step: the production tracker unless the process runs for
    // design-time previews. Call once, before any window is shown.
    static void installForLaunch();
};

// The number of invites of each case (1 to 5).
std::int64_t count(Track::Treatment::POONumberOfInvites value);

template <>
struct codec::EnumStrings<Track::FeatureFlag> {
    static constexpr auto table = codec::stringTable<Track::FeatureFlag>({
        {Track::FeatureFlag::favoriteFriendsOnboarding, "favoriteFriendsOnboarding"},
        {Track::FeatureFlag::appleBusinessChat, "appleBusinessChat"},
        {Track::FeatureFlag::appleBusinessChatDuringOnboarding, "appleBusinessChatDuringOnboarding"},
        {Track::FeatureFlag::skipPromptsFromBeginning, "skipPromptsFromBeginning"},
        {Track::FeatureFlag::POOisRequired, "POOisRequired"},
        {Track::FeatureFlag::POOcanSendTextsIndirectly, "POOcanSendTextsIndirectly"},
        {Track::FeatureFlag::POOdoInvitesHavePhotos, "POOdoInvitesHavePhotos"},
        {Track::FeatureFlag::POOisRequiredToSendText, "POOisRequiredToSendText"},
        {Track::FeatureFlag::POOcanToggleSendTextsIndirectly, "POOcanToggleSendTextsIndirectly"},
        {Track::FeatureFlag::smsUseBird, "sms-use-bird"},
    });
};

template <>
struct codec::EnumStrings<Track::Treatment::FFOTextMessageContext> {
    static constexpr auto table = codec::stringTable<Track::Treatment::FFOTextMessageContext>({
        {Track::Treatment::FFOTextMessageContext::centered, "centered"},
        {Track::Treatment::FFOTextMessageContext::top, "top"},
        {Track::Treatment::FFOTextMessageContext::none, "control"},
    });
};

template <>
struct codec::EnumIntegers<Track::CrashCode> {
    static constexpr auto table = codec::integerTable<Track::CrashCode>({{Track::CrashCode::standard, 0}});
};
