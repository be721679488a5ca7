/*
 * Maps languages between their wire names, codes, labels, flags and display names, and picks a
 * language from the user's settings or store country. One table holds the fixed facts of the four
 * known languages; an unsupported language carries its own text, which then serves as both raw
 * value and code. Lookups therefore try the table first and fall back to that text. Display names
 * come from ICU, with the title-cased raw value as the substitute. The selectors fall back to
 * English, except the search for Korean, which may find nothing.
 */
#include "Models/Users/Language.hpp"
#include "Codec/Codable.hpp"

#include <array>
#include <utility>

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"
#include "Foundation/Text.hpp"
#include "Models/RecordEquality.hpp"

namespace {

struct Known {
    Language::Case kind;
    std::string_view rawValue;
    std::string_view code;
    std::string_view shortLabel;
    NaturalLanguage nlLanguage;
};

constexpr std::array<Known, 4> kKnown{{
    {Language::Case::korean, "korean", "ko", "\uD55C", NaturalLanguage::korean},
    {Language::Case::english, "english", "en", "En", NaturalLanguage::english},
    {Language::Case::chinese, "chinese", "zh", "\u4E2D", NaturalLanguage::simplifiedChinese},
    {Language::Case::japanese, "japanese", "jp", "\u65E5", NaturalLanguage::japanese},
}};

// Null means the unsupported case, which has no row; callers then use the stored text. The pointer
// refers to the constant table and stays valid.
const Known* known(Language::Case kind) {
    for (const auto& entry : kKnown)
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// Flags by ISO 639-1 code. The four known languages use the rows "ko", "en", "zh" and "ja".
constexpr std::array<std::pair<std::string_view, std::string_view>, 29> kFlags{{
    {"en", "\U0001F1FA\U0001F1F8"},       {"ko", "\U0001F1F0\U0001F1F7"}, {"id", "\U0001F1EE\U0001F1E9"},
    {"zh", "\U0001F1E8\U0001F1F3"},       {"fr", "\U0001F1EB\U0001F1F7"}, {"pl", "\U0001F1F5\U0001F1F1"},
    {"hi", "\U0001F1EE\U0001F1F3"},       {"vi", "\U0001F1FB\U0001F1F3"}, {"uk", "\U0001F1FA\U0001F1E6"},
    {"es", "\U0001F1EA\U0001F1F8"},       {"tr", "\U0001F1F9\U0001F1F7"}, {"ro", "\U0001F1F7\U0001F1F4"},
    {"ar", "\U0001F1F8\U0001F1E6"},       {"ta", "\U0001FA94"},           {"nl", "\U0001F1F3\U0001F1F1"},
    {"bn", "\U0001F1E7\U0001F1E9"},       {"ur", "\U0001F1F5\U0001F1F0"}, {"sv", "\U0001F1F8\U0001F1EA"},
    {"pt", "\U0001F1F5\U0001F1F9"},       {"it", "\U0001F1EE\U0001F1F9"}, {"hu", "\U0001F1ED\U0001F1FA"},
    {"ru", "\U0001F1F7\U0001F1FA"},       {"fa", "\U0001F1EE\U0001F1F7"}, {"el", "\U0001F1EC\U0001F1F7"},
    {"ja", "\U0001F1EF\U0001F1F5"},       {"th", "\U0001F1F9\U0001F1ED"}, {"cs", "\U0001F1E8\U0001F1FF"},
    {"pa", "\u2728\U0001F1EE\U0001F1F3"}, {"gu", "\U0001F9E9"},
}};

constexpr std::string_view kNoFlag = "\U0001F4AC";

// The key must match a row exactly: "fr" finds a flag, while "fr-CA" and "french" get the fallback
// symbol.
std::string flagFor(std::string_view key) {
    for (const auto& [code, flag] : kFlags)
        if (code == key) return std::string(flag);
    return std::string(kNoFlag);
}

icu::Locale icuLocale(const std::string& identifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(identifier, status);
    // A text that is not a well-formed language tag is tried once more as an ICU locale
    // identifier, so the result may still have no usable language.
    if (U_FAILURE(status) || locale.isBogus()) return icu::Locale(identifier.c_str());
    return locale;
}

// ICU's name for the language of `code` in `displayLocale`; nothing when ICU has no name and
// would only echo the code back.
std::optional<std::string> displayLanguageName(const std::string& code, const std::string& displayLocale) {
    if (code.empty()) return std::nullopt;
    icu::Locale language = icuLocale(code);
    // An empty language part would stand for the root locale, which names no language.
    if (language.isBogus() || std::string_view(language.getLanguage()).empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::array<UChar, 256> buffer{};
    // The length is in UTF-16 units. A name too long for the buffer sets a failure status and so
    // counts as no name.
    int32_t length = uloc_getDisplayLanguage(language.getName(), icuLocale(displayLocale).getName(), buffer.data(),
                                             static_cast<int32_t>(buffer.size()), &status);
    // The default warning is not a failure to U_FAILURE, so it needs its own test; ICU sets it
    // when it found no name and returned the code instead.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0) return std::nullopt;
    std::string name;
    icu::UnicodeString(buffer.data(), length).toUTF8String(name);
    if (name == language.getLanguage() || name == code) return std::nullopt;
    return name;
}

std::optional<std::string> firstOf(const std::vector<std::string>& list) {
    if (list.empty()) return std::nullopt;
    return list.front();
}

const std::vector<std::string>& koreanGreetings() {
    // Built on first use and kept; greetings() hands out a copy.
    static const std::vector<std::string> lines{
        "좋은 아침",
        "새로운 아침이야",
        "기분 좋음",
        "한국어는 너랑 잘 어울려",
        "굿모닝",
        "오늘도 화이팅",
        "힘내",
        "금방 유창해질 거야",
        "^_^",
        "시작해볼까?",
        "한국어 모드",
        "오늘도 빛나는 하루",
        "시작이 반",
        "작은 습관이 큰 변화로",
        "오늘도 성장 중",
        "안녕",
        "스트릭 이어가자",
        "오늘도 반짝반짝",
        "한 걸음씩",
        "출... 발!!!",
        "미래의 나에게",
        "지금 딱 좋은 타이밍",
        "잘 잤어?",
    };
    return lines;
}

const std::vector<std::string>& englishGreetings() {
    static const std::vector<std::string> lines{
        "Good morning",
        "It's a new day",
        "Rise and shine",
        "Mornin",
        "Howdy",
        "English looks good on you",
        "Let's get it",
        "You got this",
        "You'll be fluent in no time",
        "Shall we?",
        "English Mode",
        "Another beautiful day",
        "From small habits to big changes",
        "Hi",
        "Keep that streak",
        "One step at a time",
        "For your future self",
        "How'd you sleep?",
    };
    return lines;
}

}  // namespace

std::string LanguageText::capitalized(std::string_view text) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Without a break iterator ICU supplies its own for words, so each word is capitalized and the
    // rest lowered: "old norse" becomes "Old Norse". The root locale keeps the result the same
    // whatever the user's language, such as Turkish with its dotted capital I.
    unicode.toTitle(nullptr, icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

Language Language::unsupported(std::string language) {
    Language value(Case::unsupported);
    value.unsupported_ = std::move(language);
    return value;
}

// The match is exact and case-sensitive: "korean" is found, "Korean" is not.
std::optional<Language> Language::fromRawValue(std::string_view rawValue) {
    for (const auto& entry : kKnown)
        if (entry.rawValue == rawValue) return Language(entry.kind);
    return std::nullopt;
}

std::optional<Language> Language::fromCode(std::string_view code) {
    // Only the first non-empty part between hyphens counts, so "zh-Hans-CN" is looked up as "zh"
    // and leading hyphens are skipped. An underscore does not separate: "ko_KR" matches no row.
    std::size_t start = 0;
    while (start < code.size() && code[start] == '-') ++start;
    if (start == code.size()) return std::nullopt;
    std::size_t end = code.find('-', start);
    std::string_view first = code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    for (const auto& entry : kKnown)
        if (entry.code == first) return Language(entry.kind);
    return std::nullopt;
}

// The unsupported case is left out because it stands for no single language without its text.
std::vector<Language> Language::allCases() { return {korean(), english(), chinese(), japanese()}; }

std::string Language::rawValue() const {
    if (const Known* entry = known(case_)) return std::string(entry->rawValue);
    return unsupported_;
}

std::string Language::code() const {
    if (const Known* entry = known(case_)) return std::string(entry->code);
    return unsupported_;
}

std::string Language::shortLabel() const {
    if (const Known* entry = known(case_)) return std::string(entry->shortLabel);
    std::string prefix;
    // Takes up to two whole visible characters rather than bytes, so an accented or combined one
    // is not split: "french" gives "Fr".
    auto characters = Text::graphemes(unsupported_);
    for (std::size_t i = 0; i < characters.size() && i < 2; ++i) prefix += characters[i];
    return LanguageText::capitalized(prefix);
}

NaturalLanguage Language::nlLanguage() const {
    if (const Known* entry = known(case_)) return entry->nlLanguage;
    return NaturalLanguage::undetermined;
}

std::string Language::flagEmoji() const {
    // The flag rows are keyed by ISO code, not by code(): Japanese has the code "jp" in the
    // language table but the flag row "ja", so passing code() would give it the fallback symbol.
    switch (case_) {
        case Case::korean: return flagFor("ko");
        case Case::english: return flagFor("en");
        case Case::chinese: return flagFor("zh");
        case Case::japanese: return flagFor("ja");
        // An unsupported language gets a flag only if its text is itself one of the keys, such as
        // "fr".
        case Case::unsupported: return flagFor(unsupported_);
    }
    return std::string(kNoFlag);
}

std::string Language::localizedName() const {
    // The name is given in the app's own locale, so it changes with the app's language while
    // nativeName() does not.
    if (auto name = displayLanguageName(code(), appLocale())) return *name;
    return LanguageText::capitalized(rawValue());
}

std::string Language::nativeName() const {
    // The code serves as the display locale too, which makes ICU name the language in itself: "ko"
    // gives "한국어".
    if (auto name = displayLanguageName(code(), code())) return *name;
    return LanguageText::capitalized(rawValue());
}

std::string Language::immersionModeTitle() const {
    return Localization::format(Localization::localizedString("IMMERSION_MODE", "Global", "%@ Immersion Mode"),
                                {localizedName()});
}

std::string Language::immersionModeActiveTitle() const {
    return Localization::format(
        Localization::localizedString("IMMERSION_MODE_ACTIVE", "Global", "%@ Immersion Mode Active"),
        {localizedName()});
}

std::vector<std::string> Language::greetings() const {
    if (case_ == Case::korean) return koreanGreetings();
    if (case_ == Case::english) return englishGreetings();
    // Languages without a list of their own give an empty one, so a caller must check before
    // picking a line.
    return {};
}

Language Language::appLanguage() {
    auto first = firstOf(Locale::preferredLocalizations());
    if (!first) return english();
    // Two cases end in English: no localization listed, and a first one outside the table, such as
    // "fr". Later entries are not tried.
    return fromCode(*first).value_or(english());
}

// Keeps the full identifier instead of reducing it to a known language, so display names can
// follow a locale for which appLanguage() gives English.
std::string Language::appLocale() { return firstOf(Locale::preferredLocalizations()).value_or("en"); }

Language Language::deviceLanguage() {
    // Looks at the user's preferred languages, not at the localizations the app runs in, so it can
    // differ from appLanguage().
    auto first = firstOf(Locale::preferredLanguages());
    if (!first) return english();
    return fromCode(*first).value_or(english());
}

std::optional<Language> Language::preferredKorean() {
    // The whole list is searched, so Korean in second or third place still counts.
    for (const std::string& entry : Locale::preferredLanguages()) {
        if (!entry.starts_with("ko")) continue;
        // The prefix test alone would let through "kok", the code for Konkani; fromCode compares
        // the whole first part and refuses it.
        if (auto language = fromCode(entry); language && language->kind() == Case::korean) return language;
    }
    return std::nullopt;
}

Language Language::storeCountryLanguage(const std::optional<std::string>& storefrontCountryCode) {
    // An absent country code compares unequal to the text and so gives English.
    return storefrontCountryCode == "KR" ? korean() : english();
}

bool Language::operator==(const Language& other) const {
    // The case is compared as well as the text, so unsupported("korean") differs from korean()
    // although both have the same raw value.
    return case_ == other.case_ && Records::textEqual(unsupported_, other.unsupported_);
}

std::size_t std::hash<Language>::operator()(const Language& language) const noexcept {
    std::size_t seed = 0;
    Records::hashCombine(seed, static_cast<std::size_t>(language.kind()));
    if (language.kind() == Language::Case::unsupported)
        Records::hashCombine(seed, Records::textHash(language.unsupportedLanguage()));
    return seed;
}

void codec::Coding<Language>::decode(Decoder& d, Element e, Language& out) {
    if (!e.is_string()) d.throwTypeMismatch("String", e);
    std::string_view raw = e.get_string().value_unsafe();
    // An unknown name is kept rather than refused: "french" becomes an unsupported language whose
    // rawValue() is "french". The text is copied, so the language does not depend on the parsed
    // JSON staying alive.
    out = Language::fromRawValue(raw).value_or(Language::unsupported(std::string(raw)));
}
