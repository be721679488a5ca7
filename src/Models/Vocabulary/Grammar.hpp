#pragma once

// Grammar patterns of the service's catalogue and their occurrences in caption segments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"
#include "Models/Vocabulary/Vocabulary.hpp"

// The name, description and examples of one pattern in the learner's locale.
struct GrammarPatternLocalized {
    std::string id;
    std::string grammarPatternId;  // not checked against the pattern that holds it
    std::string locale;
    std::vector<std::string> translations;
    std::optional<std::string> description;
    std::optional<std::vector<ExampleSentence>> exampleSentences;
};
BOOST_DESCRIBE_STRUCT(GrammarPatternLocalized, (),
                      (id, grammarPatternId, locale, translations, description, exampleSentences))
TAVLIO_EQUATABLE(GrammarPatternLocalized)

// One named construction of a language. Language, level and frequency belong to the service
// and are kept without validation.
struct GrammarPattern {
    std::string id;
    std::string language;
    std::string patternName;
    std::optional<std::int64_t> frequency;
    std::optional<std::string> proficiencyLevel;
    std::optional<GrammarPatternLocalized> translation;
};
BOOST_DESCRIBE_STRUCT(GrammarPattern, (), (id, language, patternName, frequency, proficiencyLevel, translation))
TAVLIO_EQUATABLE(GrammarPattern)

// One occurrence of a pattern in a caption segment. Its components are vocabulary-use
// positions of the lexicon entry that holds it; a position naming no use stands for nothing.
struct GrammarUse {
    std::string id;
    std::vector<std::int64_t> componentPositions;
    GrammarPattern grammarPattern;
};
BOOST_DESCRIBE_STRUCT(GrammarUse, (), (id, componentPositions, grammarPattern))
TAVLIO_EQUATABLE(GrammarUse)
