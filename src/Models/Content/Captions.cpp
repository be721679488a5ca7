/*
 * Cuts timed caption text into single words and works out which caption visibility comes next.
 * wordCaptions splits each stored caption with piecesBetweenSpaces, shares its time span out by
 * character count and keeps the pieces that pass hasLetterOrDigit. The visibility functions hold
 * no state: toggled derives the next value from the current one, through shownState and
 * hiddenState in captions mode.
 */
#include "Models/Content/Captions.hpp"

#include <algorithm>

#include "Foundation/Text.hpp"

bool CaptionSegment::operator==(const CaptionSegment& other) const { return Records::equal(*this, other); }

bool Caption::hasLetterOrDigit() const { return Text::containsLetters(text); }

std::vector<std::string> CaptionSegment::words() const { return Text::words(text); }

namespace {

struct Piece {
    std::string text;
    std::size_t characters = 0;
};

// Maximal runs of user-perceived characters other than a plain space. Only a character that is
// exactly " " separates: a space carrying a combining mark is part of its word.
std::vector<Piece> piecesBetweenSpaces(std::string_view text) {
    std::vector<Piece> pieces;
    Piece current;
    for (const std::string& character : Text::graphemes(text)) {
        if (character == " ") {
            if (current.characters > 0) pieces.push_back(std::move(current));
            // The count must return to zero here, since the next space tests it to tell a finished
            // piece from a run of spaces; repeated spaces therefore yield no empty pieces.
            current = {};
            continue;
        }
        current.text += character;
        ++current.characters;
    }
    if (current.characters > 0) pieces.push_back(std::move(current));
    return pieces;
}

}  // namespace

std::vector<Caption> CaptionSegment::wordCaptions() const {
    std::vector<Caption> result;
    if (!wordLevelCaptions) return result;
    result.reserve(wordLevelCaptions->size());
    for (const Caption& source : *wordLevelCaptions) {
        std::vector<Piece> pieces = piecesBetweenSpaces(source.text);
        // A caption that is already one word is copied whole, with its own times and any
        // surrounding spaces.
        if (pieces.size() <= 1) {
            if (source.hasLetterOrDigit()) result.push_back(source);
            continue;
        }
        std::size_t total = 0;
        for (const Piece& piece : pieces) total += piece.characters;
        const double span = source.endTime - source.startTime;
        double cursor = source.startTime;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const bool last = i + 1 == pieces.size();
            // The last piece takes what is left, so rounding does not shift the end, and max keeps
            // its length from going negative. For "go home" from 1.0 to 2.2 s, "go" gets 1.2 * 2 /
            // 6 = 0.4 s and "home" runs from 1.4 to 2.2.
            const double length = last ? std::max(0.0, source.endTime - cursor)
                                       : span * static_cast<double>(pieces[i].characters) / static_cast<double>(total);
            Caption word{std::move(pieces[i].text), cursor, cursor + length};
            if (word.hasLetterOrDigit()) result.push_back(std::move(word));
            cursor += length;
        }
    }
    return result;
}

bool showsTranslations(CaptionsVisibility visibility) {
    return visibility == CaptionsVisibility::captionsAndTranslations ||
           visibility == CaptionsVisibility::captionsAndTranslationsLarge;
}

CaptionsVisibility shownState(CaptionToggleMode mode) {
    return mode == CaptionToggleMode::captions ? CaptionsVisibility::captionsOnly
                                               : CaptionsVisibility::captionsAndTranslations;
}

CaptionsVisibility hiddenState(CaptionToggleMode mode) {
    return mode == CaptionToggleMode::captions ? CaptionsVisibility::none : CaptionsVisibility::captionsOnly;
}

CaptionsVisibility toggled(CaptionsVisibility current, CaptionToggleMode mode) {
    // Every state other than captionsOnly leads to captionsOnly, so a press while translations
    // show drops them, and a second press gives none.
    if (mode == CaptionToggleMode::captions) return current == shownState(mode) ? hiddenState(mode) : shownState(mode);
    return current == CaptionsVisibility::captionsAndTranslationsLarge
               ? CaptionsVisibility::captionsAndTranslations
               : CaptionsVisibility::captionsAndTranslationsLarge;
}
