// The compact text codec::encode writes straight from a record is the text of the record's
// JSONValue form, serialized: the two encoders must never drift apart.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"

namespace writer_tests {
namespace {

enum class Tone { calm, loud };
enum class Level { low, high };

struct Leaf {
    std::string text;
    double at = 0;
    float weight = 0;
};
BOOST_DESCRIBE_STRUCT(Leaf, (), (text, at, weight))

// A member whose key ends in "Raw" shares its wire key with the member before it: an object
// keeps the first one present.
struct Shared {
    std::optional<std::string> label;
    std::optional<std::string> labelRaw;
};
BOOST_DESCRIBE_STRUCT(Shared, (), (label, labelRaw))

struct Spelled {
    std::string value;
};

struct Mixed {
    std::string id;
    std::int8_t smallest = 0;
    std::uint64_t largest = 0;
    std::int64_t negative = 0;
    bool flag = false;
    Tone tone = Tone::calm;
    Level level = Level::low;
    std::optional<Date> seenAt;
    std::optional<std::string> cleared;
    std::string scratch;
    std::vector<Leaf> leaves;
    std::vector<std::vector<int>> groups;
    std::map<std::string, std::optional<int>> scores;
    std::optional<JSONValue> extra;
    Shared shared;
    Spelled spelled;
    std::string thumbnailURL;
};
BOOST_DESCRIBE_STRUCT(Mixed, (),
                      (id, smallest, largest, negative, flag, tone, level, seenAt, cleared, scratch, leaves, groups,
                       scores, extra, shared, spelled, thumbnailURL))

}  // namespace

}  // namespace writer_tests

template <>
struct codec::EnumStrings<writer_tests::Tone> {
    static constexpr auto table = codec::stringTable<writer_tests::Tone>(
        {{writer_tests::Tone::calm, "CALM"}, {writer_tests::Tone::loud, "a \"loud\" one"}});
};

template <>
struct codec::EnumIntegers<writer_tests::Level> {
    static constexpr auto table =
        codec::integerTable<writer_tests::Level>({{writer_tests::Level::low, -1}, {writer_tests::Level::high, 7}});
};

template <>
struct codec::CodingTraits<writer_tests::Mixed> {
    static constexpr auto transient = codec::members(&writer_tests::Mixed::scratch);
    static constexpr auto nullWhenAbsent = codec::members(&writer_tests::Mixed::cleared);
    static constexpr auto renamed = codec::members(codec::rename(&writer_tests::Mixed::id, "ID \"quoted\""));
};

namespace writer_tests {

// A hand-written coding without a writer of its own: the writer falls back to its JSONValue.
}  // namespace writer_tests

template <>
struct codec::Coding<writer_tests::Spelled> {
    static void decode(Decoder& d, Element e, writer_tests::Spelled& out) { decodeValue(d, e, out.value); }
    static JSONValue encode(Encoder&, const writer_tests::Spelled& value) {
        return JSONValue("spelled:" + value.value);
    }
};

namespace writer_tests {

namespace {
// A hand-written coding that names a step of its own below the writers' steps.
struct Boxed {
    Leaf leaf;
};

struct Gauges {
    std::map<std::string, std::vector<Leaf>> byName;
    std::vector<Boxed> boxes;
};
BOOST_DESCRIBE_STRUCT(Gauges, (), (byName, boxes))
}  // namespace

}  // namespace writer_tests

template <>
struct codec::Coding<writer_tests::Boxed> {
    static void decode(Decoder& d, Element e, writer_tests::Boxed& out) { decodeValue(d, e, out.leaf); }
    static JSONValue encode(Encoder& e, const writer_tests::Boxed& value) {
        e.push(std::string("box"));
        JSONValue inner = encodeValue(e, value.leaf);
        e.pop();
        return JSONValue::object({{"box", inner}});
    }
};

namespace writer_tests {

namespace {

Mixed fullMixed() {
    Mixed m;
    m.id = "tab\there, quote \" backslash \\ bell \x07 and 한국어";
    m.smallest = std::numeric_limits<std::int8_t>::min();
    m.largest = std::numeric_limits<std::uint64_t>::max();
    m.negative = std::numeric_limits<std::int64_t>::min();
    m.flag = true;
    m.tone = Tone::loud;
    m.level = Level::high;
    m.seenAt = DateFormat::makeDate(2024, 2, 29, 23, 59, 58);
    m.cleared = "kept";
    m.scratch = "never written";
    m.leaves = {{"a", 0.1, 0.1f}, {"", -2.5e-300, 3e38f}, {"\n", 1e21, -0.0f}};
    m.groups = {{}, {1, 2}, {-3}};
    m.scores = {{"with_underscore", 1}, {"camelCase", std::nullopt}, {"", 0}};
    m.extra = JSONValue::object({{"z", 1}, {"a", JSONValue::array({true, nullptr, "s"})}});
    m.shared.label = "first";
    m.shared.labelRaw = "second";
    m.spelled.value = "x";
    m.thumbnailURL = "https://cdn/x.jpg";
    return m;
}

TEST(Writer, WritesTheTextOfTheValueForm) {
    const Mixed full = fullMixed();
    Mixed onlySecond = full;
    onlySecond.shared.label.reset();
    Mixed sparse;
    struct Case {
        const char* name;
        Mixed value;
    };
    const Case cases[] = {{"every member present", full},
                          {"first of a shared key absent", onlySecond},
                          {"defaults, optionals absent", sparse}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codec::encode(c.value), codec::encodeToValue(c.value).serialized());
    }
}

TEST(Writer, SpotChecksOfTheWrittenText) {
    const std::string full = codec::encode(fullMixed());
    for (const char* piece : {R"("i_d _\"quoted\"":"tab\there, quote \" backslash \\ bell \u0007 and 한국어")",
                              R"("smallest":-128,"largest":18446744073709551615,"negative":-9223372036854775808)",
                              R"("tone":"a \"loud\" one","level":7,"seen_at":"2024-02-29T23:59:58Z","cleared":"kept",)",
                              R"("groups":[[],[1,2],[-3]])", R"("scores":{"":0,"camelCase":null,"with_underscore":1})",
                              R"("shared":{"label":"first"})", R"("spelled":"spelled:x")"}) {
        EXPECT_NE(full.find(piece), std::string::npos) << piece << "\nin " << full;
    }
    EXPECT_EQ(full.find("never written"), std::string::npos);

    const std::string sparse = codec::encode(Mixed{});
    EXPECT_NE(sparse.find(R"("cleared":null)"), std::string::npos) << sparse;
    EXPECT_EQ(sparse.find("seen_at"), std::string::npos) << sparse;
    EXPECT_NE(sparse.find(R"("shared":{})"), std::string::npos) << sparse;
}

// Numbers are written so that they read back as the same number, the sign of zero included, by
// both forms.
TEST(Writer, NumbersReadBackAsWritten) {
    struct Case {
        double at;
        float weight;
        const char* text;
    };
    const Case cases[] = {
        {-0.0, -0.0f, R"({"text":"","at":-0.0,"weight":-0.0})"},
        {0.0, 0.0f, R"({"text":"","at":0,"weight":0})"},
        {-1.5, 2.5f, R"({"text":"","at":-1.5,"weight":2.5})"},
        {1e21, 3e38f, R"({"text":"","at":1e+21,"weight":3.0000000054977558e+38})"},
        {-2.5e-300, -1e-45f, R"({"text":"","at":-2.5e-300,"weight":-1.401298464324817e-45})"},
        {std::numeric_limits<double>::denorm_min(), 0.1f, R"({"text":"","at":5e-324,"weight":0.10000000149011612})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Leaf leaf{"", c.at, c.weight};
        EXPECT_EQ(codec::encode(leaf), c.text);
        EXPECT_EQ(codec::encodeToValue(leaf).serialized(), c.text);
        const Leaf back = codec::decode<Leaf>(codec::encode(leaf));
        EXPECT_EQ(back.at, c.at);
        EXPECT_EQ(std::signbit(back.at), std::signbit(c.at));
        EXPECT_EQ(back.weight, c.weight);
        EXPECT_EQ(std::signbit(back.weight), std::signbit(c.weight));
    }
}

// Text is scanned sixteen bytes at a time, then eight, then byte by byte: every character that
// needs an escape is found at every position of each, and bytes of multi-byte characters are not
// mistaken for one.
TEST(Writer, EscapesAsTheValueFormDoes) {
    const std::string plain = "abcdefgh\xc3\xa9\xed\x95\x9c\x7f~ ijklmnopqrstuvwxyz\xf0\x9f\x98\x80";
    ASSERT_GT(plain.size(), 16u + 8u);
    for (char special : {'"', '\\', '\n', '\0', '\x1f', '\x01'}) {
        for (std::size_t at = 0; at < plain.size(); ++at) {
            std::string text = plain;
            text[at] = special;
            std::string written;
            codec::writeJSONString(written, text);
            std::string expected;
            appendJSONString(expected, text);
            EXPECT_EQ(written, expected) << "character " << int(special) << " at " << at;
        }
    }
    std::string written;
    codec::writeJSONString(written, plain);
    EXPECT_EQ(written, "\"" + plain + "\"");
}

// Dates are written digit by digit in place, and both forms share that writer: the text at the
// edges of the four-digit years, before the epoch, with milliseconds cut off, and outside those
// years (printf's text).
TEST(Writer, DatesAsTheWireWritesThem) {
    using std::chrono::milliseconds;
    const std::pair<Date, const char*> cases[] = {
        {DateFormat::makeDate(2024, 2, 29, 23, 59, 58), "2024-02-29T23:59:58Z"},
        {DateFormat::makeDate(0, 1, 1, 0, 0, 0), "0000-01-01T00:00:00Z"},
        {DateFormat::makeDate(9999, 12, 31, 23, 59, 59), "9999-12-31T23:59:59Z"},
        {DateFormat::makeDate(1969, 12, 31, 23, 59, 59) + milliseconds(999), "1969-12-31T23:59:59Z"},
        {DateFormat::makeDate(1970, 1, 1, 0, 0, 0) - milliseconds(1), "1969-12-31T23:59:59Z"},
        {DateFormat::makeDate(2001, 9, 9, 1, 46, 40) + milliseconds(500), "2001-09-09T01:46:40Z"},
        {DateFormat::makeDate(-1, 6, 15, 12, 0, 0), "-001-06-15T12:00:00Z"},
        {DateFormat::makeDate(10000, 1, 1, 0, 0, 0), "10000-01-01T00:00:00Z"},
    };
    codec::Encoder encoder;
    for (const auto& [date, text] : cases) {
        SCOPED_TRACE(text);
        const std::string quoted = std::string("\"") + text + "\"";
        EXPECT_EQ(DateFormat::formatInternetDateTime(date), text);
        EXPECT_EQ(codec::encodeToValue(date).serialized(), quoted);
        std::string written = "[";
        codec::writeValue(encoder, date, written);
        EXPECT_EQ(written, "[" + quoted);
    }
}

// Keys the encoder owns and keys it only points at come back in the order they were pushed,
// also after owned keys were popped in between.
TEST(Writer, EncoderPathKeepsOwnedAndBorrowedKeysInOrder) {
    codec::Encoder encoder;
    encoder.push(std::string("owned-1"));
    encoder.pushKey("borrowed");
    encoder.push(std::string("dropped"));
    encoder.push(3);
    encoder.pop();
    encoder.pop();
    encoder.push(2);
    encoder.push(std::string("owned-2"));
    EXPECT_EQ(codingPathText(encoder.codingPath()), "owned-1 \u2192 borrowed \u2192 Index 2 \u2192 owned-2");
    try {
        encoder.throwInvalidValue("refused");
        ADD_FAILURE() << "did not throw";
    } catch (const EncodingError& error) {
        EXPECT_EQ(codingPathText(error.codingPath()), "owned-1 \u2192 borrowed \u2192 Index 2 \u2192 owned-2");
    }

    // A deep path holds every step, owned keys included.
    codec::Encoder deep;
    std::string expected;
    for (int level = 0; level < 70; ++level) {
        if (level % 20 == 19) {
            deep.push("key-" + std::to_string(level));
            expected += "key-" + std::to_string(level);
        } else {
            deep.push(level);
            expected += "Index " + std::to_string(level);
        }
        if (level < 69) expected += " \u2192 ";
    }
    EXPECT_EQ(codingPathText(deep.codingPath()), expected);
    for (int level = 0; level < 40; ++level) deep.pop();
    deep.push(std::string("after"));
    EXPECT_EQ(codingPathText(deep.codingPath()).substr(expected.find("Index 29 \u2192")), "Index 29 \u2192 after");
}

TEST(Writer, RefusesNonFiniteNumbersAtTheirPath) {
    struct Case {
        const char* name;
        double at;
        float weight;
        std::string description;
        std::string path;
    };
    const Case cases[] = {
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0, "Unable to encode Double.nan directly in JSON.",
         "leaves → Index 1 → at"},
        {"infinity in a float", 0, -std::numeric_limits<float>::infinity(),
         "Unable to encode Double.infinity directly in JSON.", "leaves → Index 1 → weight"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mixed m = fullMixed();
        m.leaves[1].at = c.at;
        m.leaves[1].weight = c.weight;
        std::string writerPath;
        std::string valuePath;
        try {
            codec::encode(m);
            ADD_FAILURE() << "encoded";
        } catch (const EncodingError& error) {
            EXPECT_EQ(error.description(), c.description);
            writerPath = codingPathText(error.codingPath());
        }
        try {
            codec::encodeToValue(m);
            ADD_FAILURE() << "encoded";
        } catch (const EncodingError& error) {
            valuePath = codingPathText(error.codingPath());
        }
        EXPECT_EQ(writerPath, c.path);
        EXPECT_EQ(valuePath, c.path);
    }
}

// The writers record no path while they write; a failure still names every step above it, in
// maps and below a hand-written coding's own steps, as the value form does.
TEST(Writer, NamesThePathThroughMapsAndHandWrittenCodings) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto pathOf = [](auto encode) {
        try {
            encode();
        } catch (const EncodingError& error) {
            return codingPathText(error.codingPath());
        }
        return std::string("encoded");
    };
    Gauges inMap;
    inMap.byName = {{"north", {{"a", 1, 1}, {"b", nan, 1}}}, {"south", {}}};
    Gauges inBox;
    inBox.boxes = {{{"c", 0, 0}}, {{"d", 0, -std::numeric_limits<float>::infinity()}}};
    const std::pair<const Gauges*, const char*> cases[] = {
        {&inMap, "byName \u2192 north \u2192 Index 1 \u2192 at"},
        {&inBox, "boxes \u2192 Index 1 \u2192 box \u2192 weight"},
    };
    for (const auto& [gauges, path] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(pathOf([&] { codec::encode(*gauges); }), path);
        EXPECT_EQ(pathOf([&] { codec::encodeToValue(*gauges); }), path);
    }
    // The same records without the bad numbers write whole.
    inMap.byName["north"][1].at = 2;
    EXPECT_EQ(pathOf([&] { codec::encode(inMap); }), "encoded");
}

}  // namespace
}  // namespace writer_tests
