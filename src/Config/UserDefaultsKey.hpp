#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/Codable.hpp"

// The one catalogue of keys the application keeps in its standard user defaults. The catalogue
// is shared with the phone client, so it also reserves keys the desktop client never touches;
// a part that stores a small value names its key here instead of spelling the string.
// Each reader supplies its own default for a missing key.
//
// Keys spelled outside the catalogue, listed so none of these collides with them:
// "macDeviceId", "authedGivenName", "authedSurname", "admin_overridden_auth_token",
// "lastAlertVersion".
enum class UserDefaultsKey {
    shouldUseLocalServer,
    localServerUrl,
    isWaitlisted,
    didManuallyAuth,
    fcmToken,
    apnsToken,
    activitykitToken,
    pushkitToken,
    currentOnboardingFormComponentIndex,
    isRepeatLaunch,
    startingTab,
    onboardingVideoStageIndex,
    onboardingTargetLanguage,
    didFinishOnboardingVideos,
    didVisitCirclesTab,
    didSendCommunityMessage,
    didPromptNotifsAfterFirstPost,
    didSendFirstKudos,
    didCompleteGetStartedChallenge,
    chatLastReadMessageId,
    customProductPageSlug,
    customProductPageId,
    referringLessonId,
    lessonShadowingSpeed,
    lessonListeningSpeed,
    captionToggleMode,
    prefersLargeInputCaptions,
    resumesPlaybackAfterWordLookup,
    lessonSeenIntroVideos,
    welcomeTutorialSeenSections,
    lessonSegmentProgress,
    lessonSpeakingMaxDrillIndex,
    lessonLastTouchedSection,
    didScrollTutorIntroScreen,
    didScrollLessonIntroScreen,
    didSeeOnboardingVideoSkipAlert,
    didCompleteFirstShadowingSpeak,
    didSwipeShadowingCube,
    didShowAudioSharingTogglePrompt,
    didShowGuidedInputTapTutorial,
    lastPersistedHomescreenWidgetState,
    lastJumpAheadRowIndex,
    lastJumpAheadLessonId,
    acknowledgedNewLessonIds,
    everUnlockedLessonIds,
    lastSeenLiveSessionId,
    seenFeedLessonIds,
    lastFeedOpenAt,
    feedFilterSelections,
    didCompleteFirstLessonSection,
    splitHubPodcastModeLessonIds,
    splitHubLastViewedPartIds,
    devHeroCardStyle,
};

template <>
struct codec::EnumStrings<UserDefaultsKey> {
    // The raw value of every key is its case name, letter for letter.
    static constexpr std::array<std::pair<UserDefaultsKey, std::string_view>, 53> table{{
        {UserDefaultsKey::shouldUseLocalServer, "shouldUseLocalServer"},
        {UserDefaultsKey::localServerUrl, "localServerUrl"},
        {UserDefaultsKey::isWaitlisted, "isWaitlisted"},
        {UserDefaultsKey::didManuallyAuth, "didManuallyAuth"},
        {UserDefaultsKey::fcmToken, "fcmToken"},
        {UserDefaultsKey::apnsToken, "apnsToken"},
        {UserDefaultsKey::activitykitToken, "activitykitToken"},
        {UserDefaultsKey::pushkitToken, "pushkitToken"},
        {UserDefaultsKey::currentOnboardingFormComponentIndex, "currentOnboardingFormComponentIndex"},
        {UserDefaultsKey::isRepeatLaunch, "isRepeatLaunch"},
        {UserDefaultsKey::startingTab, "startingTab"},
        {UserDefaultsKey::onboardingVideoStageIndex, "onboardingVideoStageIndex"},
        {UserDefaultsKey::onboardingTargetLanguage, "onboardingTargetLanguage"},
        {UserDefaultsKey::didFinishOnboardingVideos, "didFinishOnboardingVideos"},
        {UserDefaultsKey::didVisitCirclesTab, "didVisitCirclesTab"},
        {UserDefaultsKey::didSendCommunityMessage, "didSendCommunityMessage"},
        {UserDefaultsKey::didPromptNotifsAfterFirstPost, "didPromptNotifsAfterFirstPost"},
        {UserDefaultsKey::didSendFirstKudos, "didSendFirstKudos"},
        {UserDefaultsKey::didCompleteGetStartedChallenge, "didCompleteGetStartedChallenge"},
        {UserDefaultsKey::chatLastReadMessageId, "chatLastReadMessageId"},
        {UserDefaultsKey::customProductPageSlug, "customProductPageSlug"},
        {UserDefaultsKey::customProductPageId, "customProductPageId"},
        {UserDefaultsKey::referringLessonId, "referringLessonId"},
        {UserDefaultsKey::lessonShadowingSpeed, "lessonShadowingSpeed"},
        {UserDefaultsKey::lessonListeningSpeed, "lessonListeningSpeed"},
        {UserDefaultsKey::captionToggleMode, "captionToggleMode"},
        {UserDefaultsKey::prefersLargeInputCaptions, "prefersLargeInputCaptions"},
        {UserDefaultsKey::resumesPlaybackAfterWordLookup, "resumesPlaybackAfterWordLookup"},
        {UserDefaultsKey::lessonSeenIntroVideos, "lessonSeenIntroVideos"},
        {UserDefaultsKey::welcomeTutorialSeenSections, "welcomeTutorialSeenSections"},
        {UserDefaultsKey::lessonSegmentProgress, "lessonSegmentProgress"},
        {UserDefaultsKey::lessonSpeakingMaxDrillIndex, "lessonSpeakingMaxDrillIndex"},
        {UserDefaultsKey::lessonLastTouchedSection, "lessonLastTouchedSection"},
        {UserDefaultsKey::didScrollTutorIntroScreen, "didScrollTutorIntroScreen"},
        {UserDefaultsKey::didScrollLessonIntroScreen, "didScrollLessonIntroScreen"},
        {UserDefaultsKey::didSeeOnboardingVideoSkipAlert, "didSeeOnboardingVideoSkipAlert"},
        {UserDefaultsKey::didCompleteFirstShadowingSpeak, "didCompleteFirstShadowingSpeak"},
        {UserDefaultsKey::didSwipeShadowingCube, "didSwipeShadowingCube"},
        {UserDefaultsKey::didShowAudioSharingTogglePrompt, "didShowAudioSharingTogglePrompt"},
        {UserDefaultsKey::didShowGuidedInputTapTutorial, "didShowGuidedInputTapTutorial"},
        {UserDefaultsKey::lastPersistedHomescreenWidgetState, "lastPersistedHomescreenWidgetState"},
        {UserDefaultsKey::lastJumpAheadRowIndex, "lastJumpAheadRowIndex"},
        {UserDefaultsKey::lastJumpAheadLessonId, "lastJumpAheadLessonId"},
        {UserDefaultsKey::acknowledgedNewLessonIds, "acknowledgedNewLessonIds"},
        {UserDefaultsKey::everUnlockedLessonIds, "everUnlockedLessonIds"},
        {UserDefaultsKey::lastSeenLiveSessionId, "lastSeenLiveSessionId"},
        {UserDefaultsKey::seenFeedLessonIds, "seenFeedLessonIds"},
        {UserDefaultsKey::lastFeedOpenAt, "lastFeedOpenAt"},
        {UserDefaultsKey::feedFilterSelections, "feedFilterSelections"},
        {UserDefaultsKey::didCompleteFirstLessonSection, "didCompleteFirstLessonSection"},
        {UserDefaultsKey::splitHubPodcastModeLessonIds, "splitHubPodcastModeLessonIds"},
        {UserDefaultsKey::splitHubLastViewedPartIds, "splitHubLastViewedPartIds"},
        {UserDefaultsKey::devHeroCardStyle, "devHeroCardStyle"},
    }};
    static constexpr std::string_view name = "UserDefaultsKey";
};

// The key string.
std::string_view rawValue(UserDefaultsKey key);
// The key whose string is exactly raw (case-sensitive), or none.
std::optional<UserDefaultsKey> userDefaultsKeyFromRawValue(std::string_view raw);
// The 53 keys in catalogue order.
const std::vector<UserDefaultsKey>& allUserDefaultsKeys();
