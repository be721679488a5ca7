#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"

// The one catalogue of keys the application keeps in its standard user defaults. The catalogue
// is shared with the phone client, so it also reserves keys the desktop client never touches;
// a part that stores a small value names its key here instead of spelling the string.
// Each reader supplies its own default for a missing key.
//
// Keys spelled outside the catalogue, listed so none of these collides with them:
// "macDeviceId", "authedGivenName", "authedSurname", "admin_overridden_auth_token",
// "lastAlertVersion", "macWindowFrame".
BOOST_DEFINE_ENUM_CLASS(UserDefaultsKey, shouldUseLocalServer, localServerUrl, isWaitlisted, didManuallyAuth, fcmToken,
                        apnsToken, activitykitToken, pushkitToken, currentOnboardingFormComponentIndex, isRepeatLaunch,
                        startingTab, onboardingVideoStageIndex, onboardingTargetLanguage, didFinishOnboardingVideos,
                        didVisitCirclesTab, didSendCommunityMessage, didPromptNotifsAfterFirstPost, didSendFirstKudos,
                        didCompleteGetStartedChallenge, chatLastReadMessageId, customProductPageSlug,
                        customProductPageId, referringLessonId, lessonShadowingSpeed, lessonListeningSpeed,
                        captionToggleMode, prefersLargeInputCaptions, resumesPlaybackAfterWordLookup,
                        lessonSeenIntroVideos, welcomeTutorialSeenSections, lessonSegmentProgress,
                        lessonSpeakingMaxDrillIndex, lessonLastTouchedSection, didScrollTutorIntroScreen,
                        didScrollLessonIntroScreen, didSeeOnboardingVideoSkipAlert, didCompleteFirstShadowingSpeak,
                        didSwipeShadowingCube, didShowAudioSharingTogglePrompt, didShowGuidedInputTapTutorial,
                        lastPersistedHomescreenWidgetState, lastJumpAheadRowIndex, lastJumpAheadLessonId,
                        acknowledgedNewLessonIds, everUnlockedLessonIds, lastSeenLiveSessionId, seenFeedLessonIds,
                        lastFeedOpenAt, feedFilterSelections, didCompleteFirstLessonSection,
                        splitHubPodcastModeLessonIds, splitHubLastViewedPartIds, devHeroCardStyle)

// The key string.
std::string_view rawValue(UserDefaultsKey key);
// The key whose string is exactly raw (case-sensitive), or none.
std::optional<UserDefaultsKey> userDefaultsKeyFromRawValue(std::string_view raw);
// The 53 keys in catalogue order.
const std::vector<UserDefaultsKey>& allUserDefaultsKeys();
