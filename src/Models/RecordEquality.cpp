/*
 * Compares and hashes text by its NFC form, which composed produces for all three public
 * functions, so equality and hashing cannot drift apart.
 */
#include "Models/RecordEquality.hpp"

#include <memory>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace Records {

namespace {

// ICU owns this shared instance, so callers must not delete it. Null means that its data could not
// be loaded.
const icu::Normalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// The NFC form as UTF-16; the text unchanged when it is already composed (the usual case).
icu::UnicodeString composed(std::string_view text) {
    icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    const icu::Normalizer2* normalizer = nfc();
    if (!normalizer) return source;
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->isNormalized(source, status) && U_SUCCESS(status)) return source;
    // ICU calls do nothing when handed a failed status, so an error from the check must be cleared
    // first.
    status = U_ZERO_ERROR;
    icu::UnicodeString result = normalizer->normalize(source, status);
    return U_SUCCESS(status) ? result : source;
}

}  // namespace

bool textEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Differing bytes can still match: U+00E9 and "e" followed by U+0301 both compose to U+00E9.
    return composed(a) == composed(b);
}

std::size_t textHash(std::string_view text) {
    icu::UnicodeString form = composed(text);
    return std::hash<std::u16string_view>{}(
        std::u16string_view(reinterpret_cast<const char16_t*>(form.getBuffer()), std::size_t(form.length())));
}

std::string composedText(std::string_view text) {
    std::string result;
    composed(text).toUTF8String(result);
    return result;
}

}  // namespace Records
