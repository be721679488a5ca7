#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Codec/CodingTraits.hpp"

// Why a new learner's onboarding answers put them on the waitlist; no record of the service
// carries it. Unlike the answers, its raw values are the lowerCamelCase case names.
BOOST_DEFINE_FIXED_ENUM_CLASS(WaitlistedReason, std::uint8_t, targetLanguage, languageLevel, nativeLanguage)

// The explanation of the limit and the message about the waitlist, in the current locale, with
// the application's display name where the text names it.
std::string explanation(WaitlistedReason reason, std::string_view appDisplayName);
std::string waitlistMessage(WaitlistedReason reason, std::string_view appDisplayName);
