/*
 * Answers lookups on one segment's lexicon entry by moving between its two index spaces. Tapped
 * text is first resolved to a grouping, whose component positions then select vocabulary uses;
 * without such a grouping the text is compared with the uses themselves. Where word captions are
 * given, they are filtered to a word list and laid over the entry's per-word positions, which
 * turns a set of positions into a run of words with text and times. Text is compared in normalized
 * form, ids by canonical equivalence.
 */
#include "Models/Vocabulary/Lexicon.hpp"

#include <algorithm>
#include <map>

#include "Foundation/Text.hpp"

namespace {

using Positions = std::vector<std::int64_t>;

bool containsPosition(const Positions& positions, std::int64_t position) {
    return std::find(positions.begin(), positions.end(), position) != positions.end();
}

// Ids compare as text does everywhere in the records: by canonical equivalence.
bool containsId(const std::vector<std::string>& ids, std::string_view id) {
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& other) { return Records::textEqual(other, id); });
}

// The word list: the captions that hold a letter or a decimal digit, in order.
std::vector<const Caption*> wordList(const std::vector<Caption>& wordCaptions) {
    // The pointers refer into wordCaptions, so that vector must outlive the list and stay
    // unmodified while it is used.
    std::vector<const Caption*> words;
    words.reserve(wordCaptions.size());
    for (const auto& caption : wordCaptions)
        if (caption.hasLetterOrDigit()) words.push_back(&caption);
    return words;
}

// One entry's word positions laid over a word list of the same length.
class WordSpans {
public:
    // Holds a reference to the entry's positions and pointers to the caller's captions, so an
    // instance must not outlive either. Both lists must have the same length; wordSpans checks
    // this before building one.
    WordSpans(const std::vector<Positions>& positions, std::vector<const Caption*> words)
        : positions_(positions), words_(std::move(words)) {}

    // Every word index, ascending, whose positions share at least one with set.
    std::vector<std::size_t> coveringWords(const Positions& set) const {
        // With word positions {0}, {1, 2}, {3} and the set {2, 3}, words 1 and 2 are covering.
        // Each word is added once, however many positions it shares, and the ascending order lets
        // callers read the span's ends from front and back.
        std::vector<std::size_t> covering;
        for (std::size_t w = 0; w < positions_.size(); ++w) {
            const auto& wordPositions = positions_[w];
            if (std::any_of(wordPositions.begin(), wordPositions.end(),
                            [&](std::int64_t p) { return containsPosition(set, p); }))
                covering.push_back(w);
        }
        return covering;
    }

    // The captions' texts from the first to the last covering word, words between them included.
    std::string spanText(const std::vector<std::size_t>& covering) const {
        // The covering list must not be empty, since front and back are read unconditionally;
        // callers test for that first. Words 1 and 3 give the texts of words 1, 2 and 3 joined by
        // single spaces.
        std::string text;
        for (std::size_t w = covering.front(); w <= covering.back(); ++w) {
            if (w != covering.front()) text += ' ';
            text += words_[w]->text;
        }
        return text;
    }

    const Caption& word(std::size_t index) const { return *words_[index]; }

private:
    const std::vector<Positions>& positions_;
    std::vector<const Caption*> words_;
};

// The word spans of an entry, or nothing when it has no word positions or they do not line up
// with the words.
std::optional<WordSpans> wordSpans(const SegmentLexiconEntry& entry, const std::vector<Caption>& wordCaptions) {
    if (!entry.wordLevelCaptionVocabUsePositions) return std::nullopt;
    auto words = wordList(wordCaptions);
    // Equal lengths are what let one index serve both lists. Captions "Hi", "," and "there" leave
    // two words, so the entry must hold exactly two position lists.
    if (words.size() != entry.wordLevelCaptionVocabUsePositions->size()) return std::nullopt;
    return WordSpans(*entry.wordLevelCaptionVocabUsePositions, std::move(words));
}

// Every grouping is tried by its own text before any is tried by its span, so a later grouping
// with matching text wins over an earlier one that matches only through the captions. The result
// points into the entry's wordGroupings, or is null when nothing matches.
const WordGrouping* groupingForTappedText(const SegmentLexiconEntry& entry, std::string_view tappedText,
                                          const std::vector<Caption>& wordCaptions) {
    const std::string tapped = Text::normalizedForMatching(tappedText);
    for (const auto& grouping : entry.wordGroupings)
        if (Text::normalizedForMatching(grouping.text) == tapped) return &grouping;

    if (wordCaptions.empty()) return nullptr;
    auto spans = wordSpans(entry, wordCaptions);
    if (!spans) return nullptr;
    for (const auto& grouping : entry.wordGroupings) {
        if (!grouping.componentPositions || grouping.componentPositions->empty()) continue;
        auto covering = spans->coveringWords(*grouping.componentPositions);
        if (covering.empty()) continue;
        if (Text::normalizedForMatching(spans->spanText(covering)) == tapped) return &grouping;
    }
    return nullptr;
}

// The caller passes the word already normalized; only the words of the use are normalized here.
bool useTextHasWord(const VocabUse& use, const std::string& normalizedWord) {
    for (const auto& word : Text::words(use.text))
        if (Text::normalizedForMatching(word) == normalizedWord) return true;
    return false;
}

}  // namespace

std::vector<GrammarUse> SegmentLexiconEntry::grammarUsesForVocabUse(const VocabUse& use) const {
    auto found = std::find_if(vocabUses.begin(), vocabUses.end(),
                              [&](const VocabUse& candidate) { return Records::textEqual(candidate.id, use.id); });
    if (found == vocabUses.end()) return {};
    // The offset in vocabUses is the use's position, the number that componentPositions refers to.
    const auto position = static_cast<std::int64_t>(found - vocabUses.begin());
    std::vector<GrammarUse> result;
    for (const auto& grammarUse : grammarUses)
        if (containsPosition(grammarUse.componentPositions, position)) result.push_back(grammarUse);
    return result;
}

std::optional<std::pair<TutorVocabAnnotation, std::vector<std::int64_t>>> SegmentLexiconEntry::firstTutorAnnotation()
    const {
    if (!wordLevelCaptionVocabUsePositions) return std::nullopt;
    auto annotated = std::find_if(vocabUses.begin(), vocabUses.end(),
                                  [](const VocabUse& use) { return use.tutorAnnotation.has_value(); });
    if (annotated == vocabUses.end()) return std::nullopt;
    const auto position = static_cast<std::int64_t>(annotated - vocabUses.begin());
    // These indices count only captions with a letter or digit, so they cannot be applied directly
    // to a caption list that still contains punctuation.
    std::vector<std::int64_t> wordIndices;
    for (std::size_t w = 0; w < wordLevelCaptionVocabUsePositions->size(); ++w)
        if (containsPosition((*wordLevelCaptionVocabUsePositions)[w], position))
            wordIndices.push_back(static_cast<std::int64_t>(w));
    return std::make_pair(*annotated->tutorAnnotation, std::move(wordIndices));
}

std::optional<WordGrouping> SegmentLexiconEntry::wordGroupingForTappedText(
    std::string_view tappedText, const std::vector<Caption>& wordCaptions) const {
    if (const auto* grouping = groupingForTappedText(*this, tappedText, wordCaptions)) return *grouping;
    return std::nullopt;
}

std::vector<VocabUse> SegmentLexiconEntry::vocabUsesForTappedText(std::string_view tappedText) const {
    // No word captions are passed, so only a grouping's own text can match here, not its span in
    // the caption.
    const auto* grouping = groupingForTappedText(*this, tappedText, {});
    // A grouping with component positions settles the answer even if they name no use and the
    // result is empty. One without them falls through to the text comparisons below.
    if (grouping && grouping->componentPositions) {
        std::vector<VocabUse> result;
        for (std::size_t p = 0; p < vocabUses.size(); ++p)
            if (containsPosition(*grouping->componentPositions, static_cast<std::int64_t>(p)))
                result.push_back(vocabUses[p]);
        return result;
    }

    const std::string tapped = Text::normalizedForMatching(tappedText);
    std::vector<VocabUse> exact;
    for (const auto& use : vocabUses)
        if (Text::normalizedForMatching(use.text) == tapped) exact.push_back(use);
    if (!exact.empty()) return exact;

    // The last resort works word by word, so hits follow the order of the tapped words, and within
    // one word the order of vocabUses.
    std::vector<VocabUse> hits;
    std::vector<std::string> seenIds;
    for (const auto& word : Text::words(tappedText)) {
        const std::string normalizedWord = Text::normalizedForMatching(word);
        for (const auto& use : vocabUses) {
            if (Text::normalizedForMatching(use.text) != normalizedWord && !useTextHasWord(use, normalizedWord))
                continue;
            if (containsId(seenIds, use.id)) continue;
            seenIds.push_back(use.id);
            hits.push_back(use);
        }
    }
    return hits;
}

bool SegmentLexiconEntry::containsSavedVocab(std::string_view tappedText,
                                             const std::unordered_set<std::string>& vocabUseIds) const {
    if (vocabUseIds.empty()) return false;
    for (const auto& use : vocabUsesForTappedText(tappedText)) {
        // The hash lookup settles byte-identical ids quickly; the scan after it finds ids that are
        // only canonically equivalent, which may hash differently.
        if (vocabUseIds.contains(use.id)) return true;
        if (std::any_of(vocabUseIds.begin(), vocabUseIds.end(),
                        [&](const std::string& id) { return Records::textEqual(id, use.id); }))
            return true;
    }
    return false;
}

std::optional<std::vector<Caption>> SegmentLexiconEntry::vocabUseCaptions(
    const std::vector<Caption>& wordCaptions) const {
    auto spans = wordSpans(*this, wordCaptions);
    if (!spans) return std::nullopt;

    // A position named by several groupings belongs to the last of them.
    std::map<std::int64_t, const WordGrouping*> owner;
    for (const auto& grouping : wordGroupings)
        if (grouping.componentPositions)
            for (std::int64_t p : *grouping.componentPositions) owner[p] = &grouping;

    std::vector<Caption> captions;
    std::vector<std::string> emitted;
    for (std::size_t index = 0; index < vocabUses.size(); ++index) {
        const auto& use = vocabUses[index];
        const auto position = static_cast<std::int64_t>(index);
        // Captions without a letter or digit take no word index, so a use of pure punctuation may
        // have no covering word; skipping it here keeps it from making the whole result absent.
        if (!Text::containsLetterOrDigit(use.text)) continue;

        const WordGrouping* grouping = nullptr;
        Positions set{position};
        if (auto found = owner.find(position); found != owner.end()) {
            // A grouping is emitted at the first position it owns and skipped at the rest. If it
            // owns positions 1 and 2, position 1 yields the caption for both and position 2 yields
            // nothing.
            if (containsId(emitted, found->second->id)) continue;
            emitted.push_back(found->second->id);
            grouping = found->second;
            set = *grouping->componentPositions;
        }

        auto covering = spans->coveringWords(set);
        if (covering.empty()) return std::nullopt;
        // Covering words 2, 3 and 4 pass, as 3 equals 4 - 2 + 1; words 2 and 4 fail, as 2 is not
        // 3. The empty case must be ruled out first because front and back need an element.
        if (covering.size() != covering.back() - covering.front() + 1) return std::nullopt;

        // A lone use keeps its own text and takes only its times from the words; a grouping takes
        // both from them.
        std::string text = grouping ? spans->spanText(covering) : use.text;
        captions.push_back(
            Caption{std::move(text), spans->word(covering.front()).startTime, spans->word(covering.back()).endTime});
    }
    return captions;
}

const SegmentLexiconEntry* ContentLexicon::entry(std::string_view captionSegmentId) const {
    // The returned pointer refers into segments, so adding or removing entries can invalidate it.
    for (const auto& segment : segments)
        if (Records::textEqual(segment.captionSegmentId, captionSegmentId)) return &segment;
    return nullptr;
}
