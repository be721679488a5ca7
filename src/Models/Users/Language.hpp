#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Foundation/JSONValue.hpp"

// The platform's natural-language identifiers of the four learning languages.
enum class NaturalLanguage : std::uint8_t { korean, english, simplifiedChinese, japanese, undetermined };

// A language the service teaches or a learner speaks. Any language the service names beyond
// the four the client knows is kept, not rejected, as `unsupported` with the service's own
// string, so records carrying it still decode and go back unchanged.
class Language {
public:
    enum class Case : std::uint8_t { korean, english, chinese, japanese, unsupported };

    static Language korean() { return Language(Case::korean); }
    static Language english() { return Language(Case::english); }
    static Language chinese() { return Language(Case::chinese); }
    static Language japanese() { return Language(Case::japanese); }
    static Language unsupported(std::string language);

    // English, so that a record's members can be default-built before decoding fills them.
    Language() = default;

    Case kind() const { return case_; }
    // The service's string of an unsupported language; empty for the four known ones.
    const std::string& unsupportedLanguage() const { return unsupported_; }

    // The four wire strings, exactly; any other text gives nothing (never `unsupported`).
    static std::optional<Language> fromRawValue(std::string_view rawValue);
    // The text before the first "-" (empty pieces skipped) compared exactly with "ko", "en",
    // "zh" and "jp"; "ja" is not one of them.
    static std::optional<Language> fromCode(std::string_view code);
    // korean, english, chinese, japanese; never `unsupported`.
    static std::vector<Language> allCases();

    std::string rawValue() const;
    std::string id() const { return rawValue(); }
    // "ko", "en", "zh", "jp", or the unsupported language's own string.
    std::string code() const;
    std::string shortLabel() const;
    NaturalLanguage nlLanguage() const;
    std::string flagEmoji() const;

    // The language's name in the interface language (appLocale), else the raw value with
    // each word capitalised.
    std::string localizedName() const;
    // The language's name in itself, with the same fallback.
    std::string nativeName() const;
    std::string immersionModeTitle() const;
    std::string immersionModeActiveTitle() const;
    std::vector<std::string> greetings() const;

    // The interface language: the first preferred localization read as a code; english when
    // there is none or it is not one of the four.
    static Language appLanguage();
    // The identifier of the interface locale: the first preferred localization, or "en".
    static std::string appLocale();
    // The first of the user's preferred languages read as a code; english otherwise.
    static Language deviceLanguage();
    // korean when one of the user's preferred languages starts with "ko" and reads as a code.
    static std::optional<Language> preferredKorean();
    // The storefront rule: korean for the country code "KR", english otherwise or without a
    // storefront. The platform layer asks the store and passes its answer.
    static Language storeCountryLanguage(const std::optional<std::string>& storefrontCountryCode);

    // Same case; unsupported strings compare by canonical equivalence.
    bool operator==(const Language& other) const;

private:
    explicit Language(Case c) : case_(c) {}

    Case case_ = Case::english;
    std::string unsupported_;
};

template <>
struct std::hash<Language> {
    std::size_t operator()(const Language& language) const noexcept;
};

// One JSON string; every string decodes, unknown ones as `unsupported`.
template <>
struct codec::Coding<Language> {
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, Language& out);
    static JSONValue encode(Encoder&, const Language& value) { return JSONValue(value.rawValue()); }
};

namespace LanguageText {
// text with the first letter of each word upper-case and the rest lower-case, as the
// platform's capitalised form.
std::string capitalized(std::string_view text);
}  // namespace LanguageText
