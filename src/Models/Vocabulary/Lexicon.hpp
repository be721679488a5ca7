#pragma once

// A content item's caption lexicon: for each caption segment, the vocabulary uses, grammar uses
// and word groupings the service found in it and which uses each word covers; and the lookups a
// caption display asks of one segment's entry when the learner taps a piece of its text.
//
// Two index spaces tie an entry's lists together. A vocabulary-use position is an index into
// vocabUses; groupings, grammar uses and the per-word lists name uses by it. A word index is an
// index into the segment's word list: the word-level captions the caller passes, without those
// whose text has no letter or decimal digit (punctuation takes no word index). Positions and
// indices that name nothing simply match nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/Captions.hpp"
#include "Models/Vocabulary/Grammar.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"
#include "Models/Vocabulary/WordGroupings.hpp"

// The lexicon of one caption segment.
struct SegmentLexiconEntry {
    std::string captionSegmentId;     // the entry's identity
    std::vector<VocabUse> vocabUses;  // their order defines the vocabulary-use positions
    std::vector<GrammarUse> grammarUses;
    std::vector<WordGrouping> wordGroupings;
    // Per word index, the vocabulary-use positions that word belongs to.
    std::optional<std::vector<std::vector<std::int64_t>>> wordLevelCaptionVocabUsePositions;

    // The grammar uses whose components include the position of use, found by its id alone
    // (the first use with that id); empty when the entry has no such use.
    std::vector<GrammarUse> grammarUsesForVocabUse(const VocabUse& use) const;

    // The first annotated use's note with the word indices that belong to that use (possibly
    // none); absent without word positions or without an annotated use.
    std::optional<std::pair<TutorVocabAnnotation, std::vector<std::int64_t>>> firstTutorAnnotation() const;

    // The grouping a tapped piece of text is: first by the grouping's own text, then, given the
    // segment's word captions, by the text its words span in the caption.
    std::optional<WordGrouping> wordGroupingForTappedText(std::string_view tappedText,
                                                          const std::vector<Caption>& wordCaptions = {}) const;

    // The uses a tapped piece of text covers: a grouping's uses, else the uses whose whole text
    // matches, else the uses matching any of its words (each use once, first hit kept).
    std::vector<VocabUse> vocabUsesForTappedText(std::string_view tappedText) const;

    // Whether one of the uses the tapped text covers has one of the given ids.
    bool containsSavedVocab(std::string_view tappedText, const std::unordered_set<std::string>& vocabUseIds) const;

    // The word captions regrouped into one caption per vocabulary use, a grouping's words into a
    // single caption from its first word to its last. All or nothing: absent when the word
    // positions are missing or do not line up with the words, or when any use or grouping is
    // covered by no word or by words that are not contiguous.
    std::optional<std::vector<Caption>> vocabUseCaptions(const std::vector<Caption>& wordCaptions) const;
};
BOOST_DESCRIBE_STRUCT(SegmentLexiconEntry, (),
                      (captionSegmentId, vocabUses, grammarUses, wordGroupings, wordLevelCaptionVocabUsePositions))
TAVLIO_EQUATABLE(SegmentLexiconEntry)

// The lexicon of one content item: one entry per caption segment, in the order received.
struct ContentLexicon {
    std::vector<SegmentLexiconEntry> segments;

    // The first entry of the segment with this id (letter case counts); nullptr when none. The
    // entry lives as long as this lexicon.
    const SegmentLexiconEntry* entry(std::string_view captionSegmentId) const;
};
BOOST_DESCRIBE_STRUCT(ContentLexicon, (), (segments))
TAVLIO_EQUATABLE(ContentLexicon)
