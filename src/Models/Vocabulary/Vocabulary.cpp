/*
 * Trims punctuation from the ends of UTF-8 text and derives what a vocabulary use shows from its
 * stored fields: an id for a component, the bare word, and the lemma when it adds something to
 * that word. Nothing here changes a record.
 */
#include "Models/Vocabulary/Vocabulary.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Foundation/Text.hpp"

// Walks inwards by whole code points, so a multi-byte character is never split. With "(go!)" begin
// moves to 1 and end from 5 to 3, which leaves "go".
std::string trimmingPunctuation(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());

    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        // ICU sets c below zero for malformed UTF-8, so trimming stops there and those bytes stay.
        if (c < 0 || !u_ispunct(c)) break;
        begin = next;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t previous = end;
        UChar32 c = 0;
        // Bounded by begin, so text made up of punctuation alone ends as an empty string.
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_ispunct(c)) break;
        end = previous;
    }
    return std::string(text.substr(std::size_t(begin), std::size_t(end - begin)));
}

std::string VocabUseConjugationComponent::id() const {
    // Term "t7" at position 2 gives "t7#2". The position keeps two components of the same term
    // apart.
    return vocabTermId.value_or(lemma) + "#" + std::to_string(position);
}

std::string VocabUse::trimmedText() const { return trimmingPunctuation(text); }

std::optional<std::string> VocabUse::lemmaIfDifferent() const {
    if (!term) return std::nullopt;
    std::string normalizedLemma = Text::trimmingPunctuationNormalized(term->lemma);
    if (normalizedLemma.empty()) return std::nullopt;
    // Both sides get the same normalisation before they are compared, yet the lemma is returned as
    // stored: "went," with lemma "go" gives "go".
    if (normalizedLemma == Text::trimmingPunctuationNormalized(text)) return std::nullopt;
    return term->lemma;
}
