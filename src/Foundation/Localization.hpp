#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Localised texts for code below the user interface. The application shell installs a
// provider backed by its translator; until then, and for any key the provider does not know,
// a lookup gives the base-language (English) text its caller passes, or the key itself.
namespace Localization {

// Answers the text of key in table for the current locale, or nothing when it has none.
using Provider = std::function<std::optional<std::string>(std::string_view key, std::string_view table)>;

// Installs the provider; an empty function removes it. Safe to call from any thread.
void setProvider(Provider provider);

// The app's main string table, which most texts live in.
inline constexpr std::string_view kLocalizable = "Localizable";

// The text of key in table: the provider's, else englishText when given, else the key.
std::string localizedString(std::string_view key, std::string_view table,
                            std::optional<std::string_view> englishText = std::nullopt);

// Fills a format text's placeholders with arguments: "%@" and "%lld" take the next argument,
// "%1$@" / "%2$lld" the numbered one, "%%" is a percent sign. A placeholder without its
// argument is left as written, so a bad translation never drops or crashes a text.
std::string format(std::string_view formatText, const std::vector<std::string>& arguments);

}  // namespace Localization
