#pragma once

#include <string>
#include <vector>

// The locale facts the records need, set by the application shell from the platform (Qt) at
// start and whenever they change. Records never ask the platform themselves, so they stay
// free of Qt and tests can set any locale they need. Safe to read from any thread.
namespace Locale {

// The application's localizations in the user's order of preference, as BCP 47 identifiers
// ("ko", "zh-Hans"). Defaults to {"en"}.
void setPreferredLocalizations(std::vector<std::string> identifiers);
std::vector<std::string> preferredLocalizations();

// The user's preferred languages of the system locale list ("ko-KR", "en-US"). Defaults to {"en"}.
void setPreferredLanguages(std::vector<std::string> identifiers);
std::vector<std::string> preferredLanguages();

}  // namespace Locale
