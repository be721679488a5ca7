/*
 * Runs the Text helpers over tables of inputs and expected outputs. The first tests cover
 * splitting into user-perceived characters and the emoji rules, the next the normalizing used to
 * compare texts, and the rest the writing of lists, numbers, JSON values, status names and
 * capitalised words. Many inputs differ only in invisible or combining characters, so most rows
 * carry a name that is printed when a check fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Foundation/Text.hpp"

namespace text_tests {
namespace {

// A row for the yes-or-no checks; the name goes into the failure trace, where the text itself may
// be unreadable.
struct BoolCase {
    const char* name;
    std::string text;
    bool expected;
};

struct StringCase {
    const char* name;
    std::string text;
    std::string expected;
};

// Undoes a split: if the joined pieces equal the input, no byte was lost, added or moved.
std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (const auto& piece : pieces) out += piece;
    return out;
}

}  // namespace

TEST(TextGraphemes, SplitsUserPerceivedCharacters) {
    // Code points that form one visible character stay in one piece. Regional indicators pair up
    // from the left, so four in a row make two flags. A zero-width joiner binds its neighbours
    // into one family emoji, and the "!" after it starts a new piece.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"empty", "", {}},
        {"ascii", "ab", {"a", "b"}},
        {"crlf is one character", "a\r\nb", {"a", "\r\n", "b"}},
        {"combining mark joins its base", "e\u0301x", {"e\u0301", "x"}},
        {"two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA"}},
        {"zwj family",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467!",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "!"}},
        {"keycap", "1\uFE0F\u20E3 ", {"1\uFE0F\u20E3", " "}},
        {"hangul", "\uD55C\uAD6D", {"\uD55C", "\uAD6D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::graphemes(c.text), c.expected);
    }
}

TEST(TextGraphemes, IllFormedBytesAreCarriedThroughWhole) {
    // Bytes that are not valid UTF-8, among them sequences that break off at the end of the text
    // or in front of a space.
    for (const std::string& text : {std::string("\xff"), std::string("a\xc3"), std::string("\xe2\x82 b\xf0\x9f"),
                                    std::string("\xed\xa0\x80x"), std::string("\xc0\xaf\xf5")}) {
        SCOPED_TRACE(text);
        // Where the pieces are cut is left open; only that they add up to the input is required.
        EXPECT_EQ(joined(Text::graphemes(text)), text);
        // Bytes that cannot be decoded are not emoji, so removing emoji must leave something
        // behind.
        EXPECT_EQ(Text::removingEmojis(text).empty(), false);
    }
    EXPECT_FALSE(Text::containsLetterOrDigit("\xff\xfe"));
}

TEST(TextEmoji, IsEmojiFollowsScalarRules) {
    const BoolCase cases[] = {
        {"empty", "", false},
        {"letter", "a", false},
        {"digit", "7", false},
        {"number sign", "#", false},
        {"asterisk", "*", false},
        {"copyright below U+203C", "\u00A9", false},
        {"registered below U+203C", "\u00AE", false},
        {"double exclamation at U+203C", "\u203C", true},
        {"trade mark, Emoji without presentation", "\u2122", true},
        {"smiling face, text presentation by default", "\u263A", true},
        {"waving hand", "\U0001F44B", true},
        {"grinning face", "\U0001F600", true},
        {"flag", "\U0001F1EB\U0001F1F7", true},
        {"single regional indicator", "\U0001F1EB", true},
        {"zwj sequence", "\U0001F468\u200D\U0001F469\u200D\U0001F467", true},
        {"keycap digit", "1\uFE0F\u20E3", true},
        {"star with presentation selector", "\u2B50\uFE0F", true},
        {"letter with combining accent", "e\u0301", false},
        {"precomposed letter", "\u00E9", false},
        {"CJK", "\u4E2D", false},
        {"digit with enclosing keycap only", "1\u20E3", false},
        {"ill-formed byte", "\xff", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::isEmoji(c.text), c.expected);
    }
}

TEST(TextEmoji, RemovingEmojisCollapsesSpaces) {
    // Emoji go first and spaces are tidied after. "Hello", emoji, "world" is left with two spaces,
    // which become one; a keycap followed by " 2" leaves " 2", which is trimmed to "2". Line
    // breaks are not part of a run of spaces: in "a  \n  b" the runs on either side shrink
    // separately, and a break at the start is kept.
    const StringCase cases[] = {
        {"only emoji", "\U0001F600\U0001F44B\U0001F1EB\U0001F1F7", ""},
        {"emoji between words", "Hello \U0001F44B world", "Hello world"},
        {"leading and trailing spaces", "  Hello  ", "Hello"},
        {"flag and zwj sequence removed whole", "a\U0001F1EB\U0001F1F7b\U0001F468\u200D\U0001F469\u200D\U0001F467c",
         "abc"},
        {"keycap removed, plain digit stays", "1\uFE0F\u20E3 2", "2"},
        {"tab is whitespace", "a\t\tb", "a b"},
        {"no-break and ideographic spaces are whitespace", "a\u00A0\u3000b", "a b"},
        {"line break stays", "a \n b", "a \n b"},
        {"line break alone between spaces", "a  \n  b", "a \n b"},
        {"line break at start", "\n a", "\n a"},
        {"text symbols below U+203C stay", "\u00A9 2024 #1", "\u00A9 2024 #1"},
        {"combining accent stays with its letter", "cafe\u0301 \u2615", "cafe\u0301"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::removingEmojis(c.text), c.expected);
    }
}

TEST(TextMatching, NormalizedForMatching) {
    const StringCase cases[] = {
        {"trim, compose, lower-case", "  Cafe\u0301\n", "caf\u00E9"},
        {"all whitespace", " \t\n\u2028\u00A0\u0085", ""},
        {"inner whitespace stays", " Two  Words ", "two  words"},
        {"locale-independent lower-casing", "I\u0130", "ii\u0307"},
        {"already composed", "\u00C9T\u00C9", "\u00E9t\u00E9"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::normalizedForMatching(c.text), c.expected);
    }
    // The purpose of the normalizing: an accent typed as a separate mark and a precomposed letter
    // compare equal.
    EXPECT_EQ(Text::normalizedForMatching("  Cafe\u0301\n"), Text::normalizedForMatching("caf\u00E9"));
}

TEST(TextMatching, TrimmingPunctuationNormalized) {
    // The order of the steps shows in "Word. ": punctuation is stripped while the space is still
    // outermost, so the full stop survives and the space is trimmed afterwards. Trimming the space
    // first would give "word". A currency sign is a symbol in Unicode, not punctuation, so "$5"
    // stays whole.
    const StringCase cases[] = {
        {"inverted question", "\u00BFQu\u00E9?", "qu\u00E9"},
        {"inner comma stays", "...hello, world!", "hello, world"},
        {"only punctuation", "!!!", ""},
        {"punctuation before outer space stays", "Word. ", "word."},
        {"quotes and dashes", "\u201CHi\u201D\u2014", "hi"},
        {"symbols are not punctuation", "$5", "$5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::trimmingPunctuationNormalized(c.text), c.expected);
    }
}

TEST(TextMatching, WordsSplitAtSingleSpacesOnly) {
    // Only U+0020 separates, and each one does: the two spaces in "a  b" give three pieces with an
    // empty one in the middle. Callers have to expect empty pieces.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"two spaces", "a  b", {"a", "", "b"}},
        {"leading space", " a", {"", "a"}},
        {"trailing space", "a ", {"a", ""}},
        {"empty", "", {""}},
        {"tabs and newlines do not split", "a\tb\nc d", {"a\tb\nc", "d"}},
        {"no-break space does not split", "a\u00A0b", {"a\u00A0b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::words(c.text), c.expected);
    }
}

TEST(TextMatching, ContainsLetterOrDigit) {
    // Combining marks count as letters even without a base. Digits of other scripts count, but a
    // fraction such as U+00BD does not, since it is a number without being a decimal digit.
    const BoolCase cases[] = {
        {"dots", "...", false},
        {"digit", "7", true},
        {"em dash", "\u2014", false},
        {"only combining marks", "\u0301\u0308", true},
        {"empty", "", false},
        {"arabic-indic digit", "\u0663", true},
        {"vulgar fraction is not a decimal digit", "\u00BD", false},
        {"emoji", "\U0001F600", false},
        {"hangul after spaces", "   \uD55C", true},
        {"whitespace", " \t\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::containsLetterOrDigit(c.text), c.expected);
        // containsLetters must agree on each row, so it too answers true for a text holding just a
        // digit.
        EXPECT_EQ(Text::containsLetters(c.text), c.expected);
    }
}

TEST(TextLists, AsCommaAndString) {
    // The last two items are joined by " & " with no comma before it, earlier ones by ", ". One
    // item stands alone, and no item is skipped.
    const struct {
        std::vector<std::string> items;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{"tea"}, "tea"},
        {{"tea", "milk"}, "tea & milk"},
        {{"tea", "milk", "sugar"}, "tea, milk & sugar"},
        {{"tea", "", "sugar"}, "tea,  & sugar"},
        {{"a", "b", "c", "d"}, "a, b, c & d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Text::asCommaAndString(c.items), c.expected);
    }
}

// The text is the shortest that reads back as the same double, so 0.1 stays "0.1" and a third
// needs sixteen digits. Whole numbers get ".0" to show that they are doubles. Below 1e-4 the
// exponent form is used, with at least two exponent digits, as in "1e-05".
TEST(TextNumbers, DefaultDoubleText) {
    struct Case {
        double value;
        std::string text;
    };
    for (const Case& c : std::vector<Case>{{0, "0.0"},
                                           {9.95, "9.95"},
                                           {100, "100.0"},
                                           {0.1, "0.1"},
                                           {1e-4, "0.0001"},
                                           {1e-5, "1e-05"},
                                           {1.5e-7, "1.5e-07"},
                                           {1e15, "1000000000000000.0"},
                                           {1e16, "1e+16"},
                                           {123.456, "123.456"},
                                           {-2.5, "-2.5"},
                                           {1.0 / 3, "0.3333333333333333"},
                                           // Whole numbers are written out up to 2^53; past it the
                                           // exponent form takes over, below 1e16 as well.
                                           {9007199254740992.0, "9007199254740992.0"},
                                           {9007199254740994.0, "9.007199254740994e+15"},
                                           {9.5e15, "9.5e+15"},
                                           {-9.5e15, "-9.5e+15"},
                                           {std::nan(""), "nan"},
                                           {-std::numeric_limits<double>::infinity(), "-inf"}}) {
        SCOPED_TRACE(c.text);
        // Comparing texts also works for nan, which as a number is not equal even to itself.
        EXPECT_EQ(Text::defaultDoubleText(c.value), c.text);
    }
}

TEST(TextLists, CompactStringValues) {
    // The kind of number is kept: the integer 3 becomes "3" and the double 3.0 becomes "3.0". The
    // largest unsigned 64-bit value must come out digit for digit, which a detour through double
    // would spoil.
    const JSONValue::Object values{
        {"name", "Mina"},
        {"count", 3},
        {"ratio", 2.5},
        {"whole", 3.0},
        {"flag", true},
        {"missing", nullptr},
        {"list", JSONValue::array({1, "a"})},
        {"big", 18446744073709551615ULL},
        // Doubles read as the platform writes them, the same text a thumbnail URL carries.
        {"huge", 9.5e15},
        {"tiny", 1e-4},
        {"tinier", 1e-5},
        {"exact", 9007199254740992.0},
    };
    // The key "missing" has no entry here because a null value is dropped instead of being written
    // as text. The list is written as JSON without spaces.
    const Text::StringDictionary expected{
        {"name", "Mina"},
        {"count", "3"},
        {"ratio", "2.5"},
        {"whole", "3.0"},
        {"flag", "true"},
        {"list", "[1,\"a\"]"},
        {"big", "18446744073709551615"},
        {"huge", "9.5e+15"},
        {"tiny", "0.0001"},
        {"tinier", "1e-05"},
        {"exact", "9007199254740992.0"},
    };
    EXPECT_EQ(Text::compactStringValues(values), expected);
    EXPECT_TRUE(Text::compactStringValues({}).empty());
}

TEST(TextNotifications, AuthorizationStatusNames) {
    const struct {
        // Values outside 0 to 4, negative ones included, give "unknown" instead of failing, so a
        // status number added later is still handled.
        std::int64_t raw;
        const char* name;
    } cases[] = {
        {0, "notDetermined"}, {1, "denied"},  {2, "authorized"}, {3, "provisional"},
        {4, "ephemeral"},     {5, "unknown"}, {-1, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Text::authorizationStatusName(c.raw), c.name);
    }
    // The enumerator is accepted as well as the raw number and gives the same name as 3 does
    // above.
    EXPECT_EQ(Text::authorizationStatusName(Text::NotificationAuthorizationStatus::provisional), "provisional");
}

TEST(TextCapitalizedWords, FirstCharacterOfEachBlankSeparatedWord) {
    // In each word the first character is upper-cased and the rest lower-cased, so "mULTIPLE"
    // becomes "Multiple". Only blanks, tabs and line breaks start a new word: the "in" of
    // "fill-in" stays lower-case, and in "1st" the digit is already the first character, so the s
    // is not raised. The separators are copied unchanged.
    const StringCase cases[] = {
        {"two words", "natural input", "Natural Input"},
        {"upper case is lowered", "SHADOWING", "Shadowing"},
        {"mixed case", "mULTIPLE cHOICE", "Multiple Choice"},
        {"hyphen does not start a word", "fill-in blank", "Fill-in Blank"},
        {"a leading digit is the first character", "1st place", "1st Place"},
        {"tabs and line breaks separate and stay", "a\tb\nc", "A\tB\nC"},
        {"runs of blanks stay", "  two  blanks ", "  Two  Blanks "},
        {"non-ASCII letters", "\u00E9t\u00E9 \u00C9T\u00C9", "\u00C9t\u00E9 \u00C9t\u00E9"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::capitalizedWords(c.text), c.expected);
    }
}

TEST(TextCapitalizedWords, SnakeCaseBecomesBlankSeparatedWords) {
    // Each underscore becomes a blank and the words are then capitalised as above: "TRUE_FALSE"
    // gives "True False".
    EXPECT_EQ(Text::capitalizedWordsOfSnakeCase("natural_input"), "Natural Input");
    EXPECT_EQ(Text::capitalizedWordsOfSnakeCase("TRUE_FALSE"), "True False");
    // A leading underscore leaves a leading blank, since the result is not trimmed.
    EXPECT_EQ(Text::capitalizedWordsOfSnakeCase("_lead"), " Lead");
    EXPECT_EQ(Text::capitalizedWordsOfSnakeCase(""), "");
}
}  // namespace text_tests
