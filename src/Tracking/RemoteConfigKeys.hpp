#pragma once

// The remote-configuration keys, their compiled-in defaults, the process-wide store of current
// values and its typed reads. Defaults are held in the form fetched values take (text, Boolean,
// number, JSON lists of wire strings), so a read before activation and after it go through the
// same conversion. The store is read and written on the main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Config/Process.hpp"
#include "Foundation/JSONValue.hpp"
#include "Models/Onboarding/Answers.hpp"
#include "Models/Users/Language.hpp"
#include "Platform/Feature.hpp"

class RemoteConfig;

BOOST_DEFINE_ENUM_CLASS(RemoteConfigKeys, updateAvailableVersion, updateAvailableFeatures, updateMandatoryVersion,
                        openAIAPIKey, isUnderMaintenance, eligibleTargetLanguages, eligibleTargetLanguageLevels,
                        allTargetLanguageLevels, minimumAge, eligiblePreferredLanguages, maxCallMinutesPerWeek,
                        minMessagesToRegisterConversation, simplifyAppForReview, showOnboardingVideoSkipButton,
                        showLessonIntroLocationAndPeople, showLessonCardCompletions, showSectionIntroVideos)

namespace RemoteConfigStore {
// The compiled-in default of a key, in the form fetched values take.
JSONValue defaultValue(RemoteConfigKeys key);
// The current entries: one per key until activation; a list key the service holds no JSON
// value for has none afterwards.
const std::map<RemoteConfigKeys, JSONValue>& values();
// Copies every key's remote value into the store, in declaration order, each read the way its
// current entry's type asks. The provider key is never taken over (see openAIAPIKey()).
void activate(const RemoteConfig& client);
// Back to the defaults (tests).
void resetToDefaults();
}  // namespace RemoteConfigStore

// Starts the fetch and returns at once. On success (on the main thread): activates, stores
// every key, posts remoteConfigDidActivate and prints "RC configured"; on failure it prints the
// error and changes nothing. The minimum fetch interval is 0 in the development environment.
void configureRemoteConfig();
void configureRemoteConfig(RemoteConfig& client, Process::Env env);

// Typed reads of the current values. A key without an entry, or whose entry does not convert
// to the read's type, reads its compiled-in default.
namespace Constants {
std::string updateMandatoryVersion();
std::string updateAvailableVersion();
// Entries that are not features are left out (and printed).
std::vector<Feature> updateAvailableFeatures();
// A provider key is not exposed by the desktop build: always empty.
std::string openAIAPIKey();
bool isUnderMaintenance();
std::vector<std::string> eligibleTargetLanguageLevelsRaw();
std::vector<LanguageLevel> eligibleTargetLanguageLevels();
std::vector<std::string> allTargetLanguageLevelsRaw();
std::vector<LanguageLevel> allTargetLanguageLevels();
std::int64_t minimumAge();
std::vector<std::string> eligiblePreferredLanguagesRaw();
std::vector<Language> eligiblePreferredLanguages();
std::vector<std::string> eligibleTargetLanguagesRaw();
std::vector<Language> eligibleTargetLanguages();
std::int64_t minMessagesToRegisterConversation();
std::int64_t maxCallMinutesPerWeek();
bool simplifyAppForReview();
bool showOnboardingVideoSkipButton();
bool showLessonIntroLocationAndPeople();
bool showLessonCardCompletions();
bool showSectionIntroVideos();
}  // namespace Constants
