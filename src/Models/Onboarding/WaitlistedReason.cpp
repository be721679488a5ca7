/*
 * Turns a waitlist reason into two localized texts, one explaining the limit and one about the
 * waitlist itself. Each function picks an English key by reason, and composed looks it up before
 * putting the display name in, so one catalogue entry serves whatever name is passed.
 */
#include "Models/Onboarding/WaitlistedReason.hpp"

#include "Foundation/Localization.hpp"

namespace {

// The key is the English text with "%@" where the display name goes; the name is filled in
// after the lookup.
std::string composed(std::string_view key, std::string_view appDisplayName) {
    return Localization::format(Localization::localizedString(key, Localization::kLocalizable),
                                {std::string(appDisplayName)});
}

constexpr std::string_view kWaitlisted =
    "You're on the waitlist\u2014we'll let you know when we add support for new languages.";

}  // namespace

std::string explanation(WaitlistedReason reason, std::string_view appDisplayName) {
    switch (reason) {
        case WaitlistedReason::targetLanguage:
            return composed("%@ only supports learning English right now.", appDisplayName);
        case WaitlistedReason::languageLevel:
            return composed("%@ was designed primarily for intermediate & advanced learners.", appDisplayName);
        case WaitlistedReason::nativeLanguage:
            return composed("%@ does not support other native languages yet.", appDisplayName);
    }
    // No default case above, so a compiler can warn when a new reason lacks a text. A value
    // outside the enumerators ends here as an empty string.
    return {};
}

std::string waitlistMessage(WaitlistedReason reason, std::string_view appDisplayName) {
    if (reason == WaitlistedReason::languageLevel)
        return composed("Given you're a beginner, you might not benefit as much from %@.", appDisplayName);
    // This key has no placeholder, so it skips composed and the display name goes unused.
    return Localization::localizedString(kWaitlisted, Localization::kLocalizable);
}
