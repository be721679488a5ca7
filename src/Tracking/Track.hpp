#pragma once

// The holder of the process-wide tracker and the vocabulary every analytics event, flag read
// and non-fatal report is made of. Raw values are what reaches the services.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "Codec/Codable.hpp"

class TrackTemplate;
struct ProdTrackerEnvironment;

class Track {
public:
    Track() = delete;

    // The tracked object: prefix of every event name.
    enum class TrackObject {
        account, onboarding, app_review, notifications, video, application, error, community, lesson, vocab, voice
    };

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

    // The variants of the experiments of the same names.
    struct Treatment {
        Treatment() = delete;
        enum class FFOIsRequiredToSendText { control, required };
        enum class POOTextMessageBody {
            empty, wannaTryThis, weShouldTryThis, youWouldLikeThis, checkThisOut, heyYouWannaTryThis, downToTryThis
        };
        enum class POOPlusType { plusone, plusn };
        enum class POONumberOfInvites { one, two, three, four, five };
        enum class FFONumberOfPrompts { one, two, three, four, five };
        enum class FFOTextMessageBody {
            weShouldTry, youShouldApplySo, iPutYouDown, iPutYouDownYouShouldTry, iPutYouDownIfYouTryEmoji
        };
        enum class FFOTextMessageContext { centered, top, none };
        enum class CMNShouldShowNonConstraintToggle { control, shouldShow };
    };

    enum class CrashDomain { app, notification };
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

#define TAVLIO_TRACK_STRINGS(Enum, Count, ...)                                                   \
    template <>                                                                                  \
    struct codec::EnumStrings<Enum> {                                                            \
        static constexpr std::array<std::pair<Enum, std::string_view>, Count> table{{__VA_ARGS__}}; \
    };

TAVLIO_TRACK_STRINGS(Track::TrackObject, 11, {Track::TrackObject::account, "account"},
                     {Track::TrackObject::onboarding, "onboarding"}, {Track::TrackObject::app_review, "app_review"},
                     {Track::TrackObject::notifications, "notifications"}, {Track::TrackObject::video, "video"},
                     {Track::TrackObject::application, "application"}, {Track::TrackObject::error, "error"},
                     {Track::TrackObject::community, "community"}, {Track::TrackObject::lesson, "lesson"},
                     {Track::TrackObject::vocab, "vocab"}, {Track::TrackObject::voice, "voice"})

TAVLIO_TRACK_STRINGS(Track::FeatureFlag, 11,
                     {Track::FeatureFlag::favoriteFriendsOnboarding, "favoriteFriendsOnboarding"},
                     {Track::FeatureFlag::ffo_isRequiredToSendTextEvenIfDidntShareContacts,
                      "ffo_isRequiredToSendTextEvenIfDidntShareContacts"},
                     {Track::FeatureFlag::appleBusinessChat, "appleBusinessChat"},
                     {Track::FeatureFlag::appleBusinessChatDuringOnboarding, "appleBusinessChatDuringOnboarding"},
                     {Track::FeatureFlag::skipPromptsFromBeginning, "skipPromptsFromBeginning"},
                     {Track::FeatureFlag::POOisRequired, "POOisRequired"},
                     {Track::FeatureFlag::POOcanSendTextsIndirectly, "POOcanSendTextsIndirectly"},
                     {Track::FeatureFlag::POOdoInvitesHavePhotos, "POOdoInvitesHavePhotos"},
                     {Track::FeatureFlag::POOisRequiredToSendText, "POOisRequiredToSendText"},
                     {Track::FeatureFlag::POOcanToggleSendTextsIndirectly, "POOcanToggleSendTextsIndirectly"},
                     {Track::FeatureFlag::smsUseBird, "sms-use-bird"})

TAVLIO_TRACK_STRINGS(Track::Experiment, 10,
                     {Track::Experiment::ffo_isRequiredToSendText, "ffo_isRequiredToSendText"},
                     {Track::Experiment::ffo_numberOfPrompts, "ffo_numberOfPrompts"},
                     {Track::Experiment::ffo_textMessageBody, "ffo_textMessageBody"},
                     {Track::Experiment::ffo_textMessageContext, "ffo_textMessageContext"},
                     {Track::Experiment::ffo_shouldOfferSkipPeoplePromptsButton,
                      "ffo_shouldOfferSkipPeoplePromptsButton"},
                     {Track::Experiment::ffo_shouldShowPlacePrompts, "ffo_shouldShowPlacePrompts"},
                     {Track::Experiment::cmn_shouldShowNonConstraintToggle, "cmn_shouldShowNonConstraintToggle"},
                     {Track::Experiment::POONumberOfInvites, "POONumberOfInvites"},
                     {Track::Experiment::POOPlusType, "POOPlusType"},
                     {Track::Experiment::POOTextMessageBody, "POOTextMessageBody"})

TAVLIO_TRACK_STRINGS(Track::Treatment::FFOIsRequiredToSendText, 2,
                     {Track::Treatment::FFOIsRequiredToSendText::control, "control"},
                     {Track::Treatment::FFOIsRequiredToSendText::required, "required"})
TAVLIO_TRACK_STRINGS(Track::Treatment::POOTextMessageBody, 7, {Track::Treatment::POOTextMessageBody::empty, "empty"},
                     {Track::Treatment::POOTextMessageBody::wannaTryThis, "wannaTryThis"},
                     {Track::Treatment::POOTextMessageBody::weShouldTryThis, "weShouldTryThis"},
                     {Track::Treatment::POOTextMessageBody::youWouldLikeThis, "youWouldLikeThis"},
                     {Track::Treatment::POOTextMessageBody::checkThisOut, "checkThisOut"},
                     {Track::Treatment::POOTextMessageBody::heyYouWannaTryThis, "heyYouWannaTryThis"},
                     {Track::Treatment::POOTextMessageBody::downToTryThis, "downToTryThis"})
TAVLIO_TRACK_STRINGS(Track::Treatment::POOPlusType, 2, {Track::Treatment::POOPlusType::plusone, "plusone"},
                     {Track::Treatment::POOPlusType::plusn, "plusn"})
TAVLIO_TRACK_STRINGS(Track::Treatment::POONumberOfInvites, 5, {Track::Treatment::POONumberOfInvites::one, "one"},
                     {Track::Treatment::POONumberOfInvites::two, "two"},
                     {Track::Treatment::POONumberOfInvites::three, "three"},
                     {Track::Treatment::POONumberOfInvites::four, "four"},
                     {Track::Treatment::POONumberOfInvites::five, "five"})
TAVLIO_TRACK_STRINGS(Track::Treatment::FFONumberOfPrompts, 5, {Track::Treatment::FFONumberOfPrompts::one, "one"},
                     {Track::Treatment::FFONumberOfPrompts::two, "two"},
                     {Track::Treatment::FFONumberOfPrompts::three, "three"},
                     {Track::Treatment::FFONumberOfPrompts::four, "four"},
                     {Track::Treatment::FFONumberOfPrompts::five, "five"})
TAVLIO_TRACK_STRINGS(Track::Treatment::FFOTextMessageBody, 5,
                     {Track::Treatment::FFOTextMessageBody::weShouldTry, "weShouldTry"},
                     {Track::Treatment::FFOTextMessageBody::youShouldApplySo, "youShouldApplySo"},
                     {Track::Treatment::FFOTextMessageBody::iPutYouDown, "iPutYouDown"},
                     {Track::Treatment::FFOTextMessageBody::iPutYouDownYouShouldTry, "iPutYouDownYouShouldTry"},
                     {Track::Treatment::FFOTextMessageBody::iPutYouDownIfYouTryEmoji, "iPutYouDownIfYouTryEmoji"})
TAVLIO_TRACK_STRINGS(Track::Treatment::FFOTextMessageContext, 3,
                     {Track::Treatment::FFOTextMessageContext::centered, "centered"},
                     {Track::Treatment::FFOTextMessageContext::top, "top"},
                     {Track::Treatment::FFOTextMessageContext::none, "control"})
TAVLIO_TRACK_STRINGS(Track::Treatment::CMNShouldShowNonConstraintToggle, 2,
                     {Track::Treatment::CMNShouldShowNonConstraintToggle::control, "control"},
                     {Track::Treatment::CMNShouldShowNonConstraintToggle::shouldShow, "shouldShow"})
TAVLIO_TRACK_STRINGS(Track::CrashDomain, 2, {Track::CrashDomain::app, "app"},
                     {Track::CrashDomain::notification, "notification"})

#undef TAVLIO_TRACK_STRINGS

template <>
struct codec::EnumIntegers<Track::CrashCode> {
    static constexpr std::array<std::pair<Track::CrashCode, std::int64_t>, 1> table{{{Track::CrashCode::standard, 0}}};
};
