/*
 * Checks a JSON codec from both ends: text decoded into records described with Boost.Describe,
 * records encoded back to text, and the errors and console dump that a refused body gives. The
 * records declared here are test subjects; their descriptions and the codec::CodingTraits and
 * codec::EnumStrings specializations between the test groups tell the codec which members, keys
 * and enum texts to use. Most tests feed a literal body through codec::decode and compare members,
 * error kind, coding path or dump entries. The last ones measure memory: first the bound for a
 * parse against what simdjson uses, then the budget a decode may spend on records beside that
 * parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"
#include "Codec/Diagnostics.hpp"
#include "support/Decoding.hpp"

namespace codec_tests {
namespace {

// Travels as a string taken from the EnumStrings table further down. Matching is by exact text, so
// "Vertical" is refused as corrupt data just as "diagonal" is.
enum class Orientation { vertical, horizontal };

// The defaulted equality lets a test compare whole captions, and lets Item's own equality reach
// into its list of captions.
struct Caption {
    std::string text;
    double startTime = 0;
    double endTime = 0;
    bool operator==(const Caption&) const = default;
};
// The codec works from this list, so a new member has to be added here as well as to the struct.
// Names convert between the two forms: startTime is read from and written to start_time.
BOOST_DESCRIBE_STRUCT(Caption, (), (text, startTime, endTime))

struct Item {
    std::string id;
    // Pairs with the key thumbnail_url: the Raw ending has no part in the key, although the traits
    // of Item declare no rename for this member.
    std::optional<std::string> thumbnailUrlRaw;
    std::int64_t viewCount = 0;
    Date createdAt;
    std::vector<Caption> captions;
    std::optional<Orientation> orientation;
    // Not optional, yet a body may leave it out or send null, because the traits of Item list it
    // as defaulted; it is then an empty vector.
    std::vector<std::string> tags;
    // Only member names are converted to snake case. The keys inside this map are data and stay as
    // they were sent.
    std::optional<std::map<std::string, int>> scores;
    bool operator==(const Item&) const = default;
};
BOOST_DESCRIBE_STRUCT(Item, (), (id, thumbnailUrlRaw, viewCount, createdAt, captions, orientation, tags, scores))

struct Counter {
    // The three members have different limits on purpose: a signed 32-bit range, 0 to 255, and a
    // boolean that takes no number in its place.
    std::int32_t small = 0;
    std::uint8_t tiny = 0;
    bool flag = false;
};
BOOST_DESCRIBE_STRUCT(Counter, (), (small, tiny, flag))

struct Dated {
    Date at;
};
BOOST_DESCRIBE_STRUCT(Dated, (), (at))

struct Renamed {
    std::string identifier;
    std::optional<Date> day;
};
BOOST_DESCRIBE_STRUCT(Renamed, (), (identifier, day))

}  // namespace

}  // namespace codec_tests

// Specializations of codec templates cannot be declared inside codec_tests, so both namespaces are
// closed before this point and reopened after. They also have to come before the first decode or
// encode that would instantiate the primary template for the same type.
template <>
struct codec::EnumStrings<codec_tests::Orientation> {
    static constexpr auto table = codec::stringTable<codec_tests::Orientation>(
        {{codec_tests::Orientation::vertical, "vertical"}, {codec_tests::Orientation::horizontal, "horizontal"}});
};

template <>
struct codec::CodingTraits<codec_tests::Item> {
    // Without this entry a body with no tags key would be refused, as one with no id is.
    static constexpr auto defaulted = codec::members(&codec_tests::Item::tags);
};

template <>
struct codec::CodingTraits<codec_tests::Renamed> {
    // The rename replaces the converted member name in both directions: "id" is read into
    // identifier and written back as "id".
    static constexpr auto renamed = codec::members(codec::rename(&codec_tests::Renamed::identifier, "id"));
};

namespace codec_tests {

namespace {

// Leaves out tags and scores to show a default and an absent optional, and carries an unknown key
// with nested content, which the decode has to pass over without an error.
const char* kItem = R"({"id":"c1","thumbnail_url":"https://x/y.jpg","view_count":12,
  "created_at":"2024-03-01T09:30:00Z","captions":[{"text":"hi","start_time":0,"end_time":1.5},
  {"text":"there","start_time":1.5,"end_time":3}],"orientation":"vertical","unknown_key":{"deep":[1,2]}})";

TEST(Codec, DecodesARecordWithNestedArraysDatesAndDefaults) {
    auto item = codec::decode<Item>(kItem);
    EXPECT_EQ(item.id, "c1");
    EXPECT_EQ(item.thumbnailUrlRaw, "https://x/y.jpg");
    EXPECT_EQ(item.viewCount, 12);
    EXPECT_EQ(item.createdAt, DateFormat::makeDate(2024, 3, 1, 9, 30, 0));
    ASSERT_EQ(item.captions.size(), 2u);
    // Comparing the second element shows that the list keeps the order of the body, and that 3
    // without a decimal point is accepted for a double.
    EXPECT_EQ(item.captions[1], (Caption{"there", 1.5, 3}));
    EXPECT_EQ(item.orientation, Orientation::vertical);
    EXPECT_TRUE(item.tags.empty());
    EXPECT_FALSE(item.scores.has_value());
}

// Covers both ways of being absent: thumbnail_url and tags are sent as null, while orientation is
// not sent at all.
TEST(Codec, MissingOrNullOptionalsAndDefaultsAreAbsent) {
    auto item = codec::decode<Item>(
        R"({"id":"c1","thumbnail_url":null,"view_count":1,"created_at":"2024-03-01","captions":[],"tags":null})");
    EXPECT_FALSE(item.thumbnailUrlRaw);
    EXPECT_FALSE(item.orientation);
    EXPECT_TRUE(item.tags.empty());
    // A date without a time is read as midnight UTC, which is what makeDate gives when the time
    // arguments are left out.
    EXPECT_EQ(item.createdAt, DateFormat::makeDate(2024, 3, 1));
}

// The value survives the round trip but its text does not: a date sent without a time goes out in
// the full form, with midnight and Z.
TEST(Codec, RenamedKeys) {
    auto value = codec::decode<Renamed>(R"({"id":"x","day":"2020-01-31"})");
    EXPECT_EQ(value.identifier, "x");
    // Members go out in declaration order.
    EXPECT_EQ(codec::encode(value), R"({"id":"x","day":"2020-01-31T00:00:00Z"})");
}

TEST(Codec, MapKeysStayAsSent) {
    auto item = codec::decode<Item>(
        R"({"id":"c","view_count":1,"created_at":"2024-03-01","captions":[],"scores":{"first_try":1,"plain":2}})");
    ASSERT_TRUE(item.scores);
    EXPECT_EQ(item.scores->at("first_try"), 1);
    EXPECT_EQ(item.scores->at("plain"), 2);
}

// An empty expected value means that the text has to be refused.
struct DateCase {
    const char* text;
    std::optional<Date> expected;
};

// An offset is subtracted to reach UTC, so 18:30 at +09:00 and 00:30 at -09:00 are both 09:30Z.
// Refused are fractions of a second, a time with no offset, hour 24, an offset without its colon,
// unpadded numbers, a space instead of T, trailing characters, and days the month lacks, such as
// 29 February 2023.
TEST(Codec, DateRule) {
    const DateCase cases[] = {
        {"2024-03-01T09:30:00Z", DateFormat::makeDate(2024, 3, 1, 9, 30, 0)},
        {"2024-03-01T18:30:00+09:00", DateFormat::makeDate(2024, 3, 1, 9, 30, 0)},
        {"2024-03-01T00:30:00-09:00", DateFormat::makeDate(2024, 3, 1, 9, 30, 0)},
        {"2024-03-01", DateFormat::makeDate(2024, 3, 1)},
        {"2024-02-29", DateFormat::makeDate(2024, 2, 29)},
        {"1582-10-10", DateFormat::makeDate(1582, 10, 10)},  // proleptic Gregorian, no calendar gap
        {"2023-02-29", std::nullopt},
        {"2024-03-01T09:30:00.123Z", std::nullopt},
        {"2024-03-01T09:30:00", std::nullopt},
        {"2024-03-01T24:00:00Z", std::nullopt},
        {"2024-03-01T09:30:00+0900", std::nullopt},
        {"2024-3-1", std::nullopt},
        {"2024-03-01 09:30:00Z", std::nullopt},
        {"2024-03-01x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The assertions in the loop share their source lines, so the trace is what tells which
        // case failed.
        SCOPED_TRACE(c.text);
        // The text is put between the quotes without escaping, so a case must not hold a quote or
        // a backslash.
        std::string body = std::string(R"({"at":")") + c.text + "\"}";
        if (c.expected) {
            EXPECT_EQ(codec::decode<Dated>(body).at, *c.expected);
        } else {
            try {
                codec::decode<Dated>(body);
                // FAIL would return from the test and skip the remaining cases; ADD_FAILURE
                // records the failure and lets the loop go on.
                ADD_FAILURE() << "decoded";
            } catch (const DecodingError& e) {
                EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
                EXPECT_EQ(e.context().debugDescription, std::string("Unable to parse date string: ") + c.text);
                EXPECT_EQ(codingPathText(e.context().codingPath), "at");
                EXPECT_FALSE(e.context().underlyingError);
            }
        }
    }
}

// The 700 milliseconds are cut off, not rounded: 5.7 seconds is written as 05. The year is padded
// to four digits, which is also the form the decoder needs to read it back.
TEST(Codec, DateEncodingIsUTCWithZ) {
    EXPECT_EQ(codec::encode(Dated{DateFormat::makeDate(2024, 3, 1, 9, 30, 5) + std::chrono::milliseconds(700)}),
              R"({"at":"2024-03-01T09:30:05Z"})");
    EXPECT_EQ(codec::encode(Dated{DateFormat::makeDate(1, 1, 1)}), R"({"at":"0001-01-01T00:00:00Z"})");
}

// One refused body and the error it must give.
struct ErrorCase {
    const char* name;
    std::string body;
    DecodingError::Kind kind;
    // Built from member names, not from the keys of the body, so a bad start_time is reported at
    // startTime. It is empty when the failure lies at the top level.
    const char* path;
    const char* detail;  // expected type, missing key, or a part of the description
};

class CodecErrors : public ::testing::TestWithParam<ErrorCase> {};

// The kind decides how detail is compared: exactly for an expected type or a missing key, and as a
// substring for the description of corrupt data. A missing key is reported at the object that
// lacks it, with the key held apart from the path, while a null or a value of the wrong type is
// reported at the member itself.
TEST_P(CodecErrors, FailAtTheRightPathWithTheRightKind) {
    const auto& c = GetParam();
    try {
        codec::decode<Item>(c.body);
        FAIL() << "decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.debugDescription();
        EXPECT_EQ(codingPathText(e.context().codingPath), c.path);
        switch (e.kind()) {
            case DecodingError::Kind::typeMismatch:
            case DecodingError::Kind::valueNotFound: EXPECT_EQ(e.expectedType(), c.detail); break;
            case DecodingError::Kind::keyNotFound: EXPECT_EQ(e.key().stringValue, c.detail); break;
            case DecodingError::Kind::dataCorrupted:
                EXPECT_NE(e.context().debugDescription.find(c.detail), std::string::npos)
                    << e.context().debugDescription;
                break;
        }
    }
}

// Gives a body that is valid apart from what the caller puts in. The extra text lands directly
// after the captions value, so it has to bring its own leading comma, as in
// ,"orientation":"diagonal".
std::string itemWith(const std::string& captions, const std::string& extra = "") {
    return R"({"id":"c1","view_count":1,"created_at":"2024-03-01T09:30:00Z","captions":)" + captions + extra + "}";
}

// The name field becomes the end of each test's name, so it has to be unique and made of
// characters GoogleTest accepts there. Failures of the parse itself have an empty path since no
// member has been reached: the 30-digit integer and the 600 nested arrays under an ignored key
// both fail there, whereas 1.5 for viewCount parses and is refused at its member.
INSTANTIATE_TEST_SUITE_P(
    Table, CodecErrors,
    ::testing::Values(
        ErrorCase{"missingNested",
                  itemWith(R"([{"text":"a","start_time":0,"end_time":1},{"start_time":1,"end_time":2}])"),
                  DecodingError::Kind::keyNotFound, "captions \u2192 Index 1", "text"},
        ErrorCase{"wrongKindNested", itemWith(R"([{"text":"a","start_time":"0","end_time":1}])"),
                  DecodingError::Kind::typeMismatch, "captions \u2192 Index 0 \u2192 startTime", "Double"},
        ErrorCase{"nullRequired", R"({"id":null,"view_count":1,"created_at":"2024-03-01","captions":[]})",
                  DecodingError::Kind::valueNotFound, "id", "String"},
        ErrorCase{"missingTop", R"({"view_count":1,"created_at":"2024-03-01","captions":[]})",
                  DecodingError::Kind::keyNotFound, "", "id"},
        ErrorCase{"unknownEnum", itemWith("[]", R"(,"orientation":"diagonal")"), DecodingError::Kind::dataCorrupted,
                  "orientation", "invalid String value diagonal"},
        ErrorCase{"enumCaseMatters", itemWith("[]", R"(,"orientation":"Vertical")"), DecodingError::Kind::dataCorrupted,
                  "orientation", "Vertical"},
        ErrorCase{"dateAsNumber", R"({"id":"c","view_count":1,"created_at":1700000000,"captions":[]})",
                  DecodingError::Kind::typeMismatch, "createdAt", "String"},
        ErrorCase{"arrayExpected", itemWith(R"({"text":"a"})"), DecodingError::Kind::typeMismatch, "captions",
                  "Array<Any>"},
        ErrorCase{"objectExpected", itemWith(R"(["a"])"), DecodingError::Kind::typeMismatch, "captions \u2192 Index 0",
                  "Dictionary<String, Any>"},
        ErrorCase{"nullElement", itemWith("[null]"), DecodingError::Kind::valueNotFound, "captions \u2192 Index 0",
                  "Dictionary<String, Any>"},
        ErrorCase{"fraction", R"({"id":"c","view_count":1.5,"created_at":"2024-03-01","captions":[]})",
                  DecodingError::Kind::dataCorrupted, "viewCount", "does not fit in Int"},
        ErrorCase{"topLevelArray", "[1,2]", DecodingError::Kind::typeMismatch, "", "Dictionary<String, Any>"},
        ErrorCase{"notJSON", "this is not json", DecodingError::Kind::dataCorrupted, "", "not valid JSON"},
        ErrorCase{"empty", "", DecodingError::Kind::dataCorrupted, "", "not valid JSON"},
        ErrorCase{"truncated", R"({"id":"c1","captions":[)", DecodingError::Kind::dataCorrupted, "", "not valid JSON"},
        ErrorCase{"invalidUTF8", std::string("{\"id\":\"\xff\xfe\"}"), DecodingError::Kind::dataCorrupted, "",
                  "not valid JSON"},
        ErrorCase{"hugeInteger",
                  R"({"id":"c","view_count":123456789012345678901234567890,"created_at":"2024-03-01","captions":[]})",
                  DecodingError::Kind::dataCorrupted, "", "not valid JSON"},
        ErrorCase{"deepNesting",
                  std::string(R"({"id":"c","extra":)") + std::string(600, '[') + std::string(600, ']') + "}",
                  DecodingError::Kind::dataCorrupted, "", "not valid JSON"}),
    [](const auto& info) { return info.param.name; });

// A boxed optional is an optional to the codec: the same value or the same error (kind, path,
// text) from every body, the same text written, the same dump of a failure.
struct InPlaceOptionals {
    // These members must keep the names, order and value types of BoxedOptionals, because the test
    // compares the output of the two structs as text.
    std::string id;
    std::optional<Caption> first;
    std::optional<std::vector<Caption>> rest;
    std::optional<Caption> cleared;
};
BOOST_DESCRIBE_STRUCT(InPlaceOptionals, (), (id, first, rest, cleared))

struct BoxedOptionals {
    std::string id;
    OptionalBox<Caption> first;
    OptionalBox<std::vector<Caption>> rest;
    OptionalBox<Caption> cleared;
};
BOOST_DESCRIBE_STRUCT(BoxedOptionals, (), (id, first, rest, cleared))

}  // namespace

}  // namespace codec_tests

template <>
struct codec::CodingTraits<codec_tests::InPlaceOptionals> {
    // Makes an empty cleared go out as null, where the other two optionals are left out of the
    // body when empty. The same entry for BoxedOptionals keeps the two structs comparable.
    static constexpr auto nullWhenAbsent = codec::members(&codec_tests::InPlaceOptionals::cleared);
};
template <>
struct codec::CodingTraits<codec_tests::BoxedOptionals> {
    static constexpr auto nullWhenAbsent = codec::members(&codec_tests::BoxedOptionals::cleared);
};

namespace codec_tests {

namespace {

// Reduces a decode to one string, either the re-encoded value or the error with its full dump, so
// that two record types can be compared with a single equality.
template <class T>
std::string outcome(const std::string& body) {
    try {
        return "decoded " + codec::encode(codec::decode<T>(body));
    } catch (const DecodingError& e) {
        std::string text = std::string(e.kindName()) + " at " + codingPathText(e.context().codingPath) + ": " +
                           e.context().debugDescription;
        // The dump is given the fixed name "Record" for both types; their real names would make
        // the dumps differ in the heading.
        for (const auto& line : codec::diagnostics::decodingErrorLines(e, "Record", body)) text += "\n" + line;
        return text;
    }
}

TEST(Codec, ABoxedOptionalIsAnOptional) {
    const std::string caption = R"({"text":"hi","start_time":0,"end_time":1.5})";
    // The bodies go from absent, null and filled members to an empty list, then to errors inside
    // the optional, at the optional, at a list element, and at the record, which in the last body
    // has no id.
    const std::string bodies[] = {
        R"({"id":"a"})",
        R"({"id":"a","first":null,"rest":null,"cleared":null})",
        R"({"id":"a","first":)" + caption + R"(,"rest":[)" + caption + "," + caption + R"(],"cleared":)" + caption + "}",
        R"({"id":"a","rest":[]})",
        R"({"id":"a","first":{}})",
        R"({"id":"a","first":{"text":1,"start_time":0,"end_time":1}})",
        R"({"id":"a","first":"text"})",
        R"({"id":"a","rest":[null]})",
        R"({"id":"a","rest":{"text":"x"}})",
        R"({"first":null})",
    };
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_EQ(outcome<BoxedOptionals>(body), outcome<InPlaceOptionals>(body));
    }
    BoxedOptionals value{"b", Caption{"x", 1, 2}, std::nullopt, std::nullopt};
    EXPECT_EQ(codec::encode(value), R"({"id":"b","first":{"text":"x","start_time":1,"end_time":2},"cleared":null})");
    // Encoding straight to text and encoding by way of a JSON value must agree, member order and
    // the explicit null included.
    EXPECT_EQ(codec::encodeToValue(value).serialized(), codec::encode(value));
}

TEST(Codec, DeepNestingNamesTheLimit) {
    std::string body = std::string(600, '[') + std::string(600, ']');
    try {
        codec::parseJSON(body);
        FAIL();
    } catch (const DecodingError& e) {
        // An ASSERT, because the next check dereferences the optional and must not run when it is
        // empty.
        ASSERT_TRUE(e.context().underlyingError);
        EXPECT_NE(e.context().underlyingError->find("512"), std::string::npos);
    }
    // Nesting within the limit is fine.
    EXPECT_NO_THROW(codec::parseJSON(std::string(500, '[') + std::string(500, ']')));
}

struct NumberCase {
    const char* json;
    bool ok;
};

// Each limit is tried on the value that fits and on its neighbour that does not: 2147483647 and
// 2147483648 for small, 255 and 256 for tiny. The form of a number does not matter as long as its
// value is whole, so 1e2 is accepted as 100, but a string or a number is not turned into another
// type.
TEST(Codec, IntegersAndBooleansAreStrict) {
    const NumberCase cases[] = {
        {R"({"small":2147483647,"tiny":255,"flag":true})", true},
        {R"({"small":2147483648,"tiny":0,"flag":true})", false},
        {R"({"small":-2147483648,"tiny":0,"flag":false})", true},
        {R"({"small":1,"tiny":256,"flag":true})", false},
        {R"({"small":1,"tiny":-1,"flag":true})", false},
        {R"({"small":2.0,"tiny":1e2,"flag":true})", true},  // whole numbers written as doubles fit
        {R"({"small":1,"tiny":1,"flag":1})", false},
        {R"({"small":"1","tiny":1,"flag":true})", false},
        {R"({"small":1,"tiny":1,"flag":"true"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.ok) EXPECT_NO_THROW(codec::decode<Counter>(c.json));
        else EXPECT_THROW(codec::decode<Counter>(c.json), DecodingError);
    }
}

TEST(Codec, EncodedBodyRoundTripsAndLeavesAbsentOptionalsOut) {
    auto item = codec::decode<Item>(kItem);
    // A camel case key, so that a conversion applied to map keys by mistake would show up as
    // first_try in the text.
    item.scores = std::map<std::string, int>{{"firstTry", 3}};
    auto body = codec::encode(item);
    EXPECT_NE(body.find("\"thumbnail_url\":\"https://x/y.jpg\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"created_at\":\"2024-03-01T09:30:00Z\""), std::string::npos) << body;
    // A map's keys are data: written as they are, not converted like a record's.
    EXPECT_NE(body.find("\"firstTry\":3"), std::string::npos) << body;
    EXPECT_EQ(codec::decode<Item>(body), item);

    item.thumbnailUrlRaw.reset();
    item.orientation.reset();
    body = codec::encode(item);
    EXPECT_EQ(body.find("thumbnail_url"), std::string::npos) << body;
    EXPECT_EQ(body.find("orientation"), std::string::npos) << body;
    // Holds because each optional of Item that is empty here is left out, and Item lists no member
    // as null when absent.
    EXPECT_EQ(body.find("null"), std::string::npos) << body;
}

// The sorted order, end_time, start_time, text, differs from the declaration order that the
// compact form uses. A whole double is written without a decimal part, so 2 stays 2.
TEST(Codec, PrettyFormSortsKeys) {
    Caption caption{"a \"quoted\"\n line", 0.25, 2};
    EXPECT_EQ(codec::encodePretty(caption),
              "{\n  \"end_time\" : 2,\n  \"start_time\" : 0.25,\n  \"text\" : \"a \\\"quoted\\\"\\n line\"\n}");
}

// JSON has no way to write NaN, so the encoder throws instead of producing a body that no parser
// would accept.
TEST(Codec, NonFiniteNumbersCannotBeEncoded) {
    Caption caption{"x", std::numeric_limits<double>::quiet_NaN(), 1};
    EXPECT_THROW(codec::encode(caption), EncodingError);
}

struct Measured {
    // A float, so that 1e300 can be a valid double to the parser and still be too large for the
    // member, whose type ends near 3.4e38. The path "ratio" in the error shows that the refusal
    // comes after the parse.
    float ratio = 0;
};
BOOST_DESCRIBE_STRUCT(Measured, (), (ratio))

TEST(Codec, FloatsThatDoNotFitAreCorruptData) {
    EXPECT_FLOAT_EQ(codec::decode<Measured>(R"({"ratio":0.48})").ratio, 0.48f);
    try {
        codec::decode<Measured>(R"({"ratio":1e300})");
        FAIL();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(codingPathText(e.context().codingPath), "ratio");
    }
}

TEST(Codec, TypeNamesAreUnqualified) { EXPECT_EQ(codec::typeName<Item>(), "Item"); }

// ---------------------------------------------------------------------------------------------
// The console dump of a failed decode.

std::vector<std::string> dumpOf(const std::string& body) { return testing_support::decodingDump<Item>(body, "Item"); }

// Looks for a whole entry, not a part of one. An entry may itself hold line breaks: a heading and
// the pretty-printed JSON under it are one element.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The parent of a key missing at the top is the body itself, so the dump shows all of it, in the
// pretty form with its keys sorted.
TEST(DecodingDump, KeyMissingAtTheTopPrintsTheWholeBody) {
    auto lines = dumpOf(R"({"view_count":1,"created_at":"2024-03-01","captions":[]})");
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "🔴 ===== DECODING ERROR DETAILS =====");
    EXPECT_EQ(lines[1], "🔴 Type being decoded: Item");
    EXPECT_EQ(lines[2], "🔴 Error Type: keyNotFound");
    EXPECT_EQ(lines[3], "🔴 Missing Key: id");
    EXPECT_EQ(lines[4], "🔴 Parent Path: (root)");
    EXPECT_EQ(
        lines[6],
        "🔴 Parent JSON at path:\n{\n  \"captions\" : [],\n  \"created_at\" : \"2024-03-01\",\n  \"view_count\" : 1\n}");
    EXPECT_EQ(lines[7], "🔴 ===== ALL DATE FIELDS IN JSON =====");
    EXPECT_EQ(lines[8], "🔴   created_at = \"2024-03-01\"");
    EXPECT_EQ(lines.back(), "🔴 =====================================");
}

TEST(DecodingDump, NestedMissingKeyWalksToTheParentThroughSnakeCase) {
    auto lines = dumpOf(itemWith(R"([{"text":"a","start_time":0,"end_time":1},{"start_time":1,"end_time":2}])"));
    EXPECT_TRUE(contains(lines, "🔴 Parent Path: captions \u2192 Index 1"));
    // Shows the second caption only, the object that lacks the key, and not the list around it.
    EXPECT_TRUE(contains(lines, "🔴 Parent JSON at path:\n{\n  \"end_time\" : 2,\n  \"start_time\" : 1\n}"));
}

TEST(DecodingDump, CorruptDateShowsTheActualValue) {
    auto lines = dumpOf(R"({"id":"c","view_count":1,"created_at":"yesterday","captions":[]})");
    EXPECT_TRUE(contains(lines, "🔴 Error Type: dataCorrupted"));
    EXPECT_TRUE(contains(lines, "🔴 Full Path: createdAt"));
    EXPECT_TRUE(contains(lines, "🔴 Description: Unable to parse date string: yesterday"));
    // The path names the member createdAt while the body has created_at, so finding this value
    // takes the same name conversion that the decode uses.
    EXPECT_TRUE(contains(lines, "🔴 Actual value at path: Optional(\"yesterday\") (type: Optional<Any>)"));
    for (const auto& line : lines) EXPECT_EQ(line.find("Underlying Error"), std::string::npos);
}

TEST(DecodingDump, TypeMismatchLines) {
    auto lines = dumpOf(itemWith(R"([{"text":5,"start_time":0,"end_time":1}])"));
    EXPECT_EQ(lines[2], "🔴 Error Type: typeMismatch");
    EXPECT_EQ(lines[3], "🔴 Expected Type: String");
    EXPECT_EQ(lines[4], "🔴 Full Path: captions \u2192 Index 0 \u2192 text");
    EXPECT_EQ(lines[5], "🔴 Description: Expected to decode String but found number instead.");
}

TEST(DecodingDump, NotJSONHasOnlyHeadingsAndKindLines) {
    auto lines = dumpOf("<html>");
    // The sixth entry is copied from the result into the expectation, which leaves the parser's
    // wording open but still fixes the number and order of the entries. The size check keeps the
    // index in range if the dump comes out shorter.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "🔴 ===== DECODING ERROR DETAILS =====", "🔴 Type being decoded: Item", "🔴 Error Type: dataCorrupted",
                  "🔴 Full Path: (root)", "🔴 Description: The given data was not valid JSON.",
                  lines.size() > 5 ? lines[5] : std::string(),  // the parser's own words
                  "🔴 ===== ALL DATE FIELDS IN JSON =====", "🔴 ====================================="}));
    EXPECT_EQ(lines[5].rfind("🔴 Underlying Error: ", 0), 0u);
}

// The body does hold a created_at key, but inside an array at the top level; no date entry is
// listed for it, and only the heading of that section remains.
TEST(DecodingDump, TopLevelArrayHasNoParentActualValueOrDates) {
    auto lines = dumpOf(R"([{"created_at":"x"}])");
    EXPECT_EQ(lines.size(), 8u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("Parent JSON"), std::string::npos);
        EXPECT_EQ(line.find("Actual value"), std::string::npos);
        EXPECT_EQ(line.find("created_at ="), std::string::npos);
    }
}

// Keys are matched by the letters they contain and not by the type of their value, so validated
// and UpdatedBy are listed for the "date" inside them, with true and 3 shown in quotes. Capitals
// sort before small letters. An array that mixes objects with other values is passed over, and
// "created_at" as a string in an array is not a key.
TEST(DecodingDump, DateFieldsAreListedBySubstringSortedAndNested) {
    auto top = codec::parseJSON(R"({
        "validated": true, "starts_at": "2024-01-01", "Name": "x", "UpdatedBy": 3,
        "nested": {"created": "c", "other": 1},
        "list": [{"end_date": "d0"}, {"end_date": "d1"}],
        "mixed": [{"end_date": "no"}, 1],
        "arrays": [["created_at"]]
    })");
    auto lines = codec::diagnostics::dateFieldLines(top.serialized());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "🔴   UpdatedBy = \"3\"",
                         "🔴   list[0].end_date = \"d0\"",
                         "🔴   list[1].end_date = \"d1\"",
                         "🔴   nested.created = \"c\"",
                         "🔴   starts_at = \"2024-01-01\"",
                         "🔴   validated = \"true\"",
                     }));
}

struct BodyCase {
    std::string bytes;
    std::string expected;
};

// A body that is not JSON comes back as text, with malformed UTF-8 replaced by U+FFFD, the bytes
// EF BF BD. The cut sequence E2 82 is the start of one three-byte character and gives one
// replacement, not two.
TEST(DecodingDump, PrettyPrintedBody) {
    const BodyCase cases[] = {
        {"", ""},
        {R"({"b":1,"a":[true,null]})", "{\n  \"a\" : [\n    true,\n    null\n  ],\n  \"b\" : 1\n}"},
        {"[]", "[]"},
        {"42", "42"},  // a bare scalar is not a container: shown as text
        {"Service Unavailable", "Service Unavailable"},
        {std::string("bad \xff byte"), "bad \xEF\xBF\xBD byte"},
        {std::string("cut \xE2\x82"), "cut \xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(codec::diagnostics::prettyPrintedBody(c.bytes), c.expected);
    }
}

// Both functions also accept exceptions that are not decoding errors, and answer with a neutral
// kind and an empty path.
TEST(DecodingDump, KindNamesAndPathTextForOtherErrors) {
    std::runtime_error other("boom");
    EXPECT_EQ(codec::diagnostics::decodingErrorKind(other), "unknown");
    EXPECT_EQ(codec::diagnostics::codingPathText(other), "");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Keys of string-keyed maps pass unchanged both ways; records' keys still convert.

TEST(Codec, MapKeysAreDataInBothDirections) {
    // Keys that a case conversion would change: an inner capital, a leading capital, a leading
    // underscore, and first_try beside firstTry, which a conversion would make the same.
    for (const char* key : {"pt_BR", "zh_Hans", "Tense", "first_try", "firstTry", "_private", "ko"}) {
        SCOPED_TRACE(key);
        const std::string json = std::string(R"({"id":"c1","thumbnail_url":null,"view_count":1,)") +
                                 R"("created_at":"2024-03-01","captions":[],"scores":{")" + key + R"(":7}})";
        const auto item = codec::decode<Item>(json);
        ASSERT_TRUE(item.scores);
        EXPECT_EQ(item.scores->count(key), 1u);
        EXPECT_EQ(codec::decode<Item>(codec::encode(item)), item);
        EXPECT_NE(codec::encode(item).find(std::string("\"") + key + "\":7"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------
// Dates the wire form cannot write back are refused when read.

TEST(Codec, DatesOutsideFourDigitYearsAreRefused) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The year is judged after the offset is applied. Midnight on 0000-01-01 at +01:00 falls in
    // the year before 0, and 23:00 on 9999-12-31 at -01:00 is the start of year 10000. One second
    // earlier, 22:59:59 at -01:00, is 23:59:59Z and still fits.
    for (const auto& c : std::vector<Case>{{"0000-01-01T00:00:00Z", true},
                                           {"9999-12-31T23:59:59Z", true},
                                           {"0000-01-01T00:00:00+01:00", false},
                                           {"9999-12-31T23:00:00-01:00", false},
                                           {"9999-12-31T22:59:59-01:00", true}}) {
        SCOPED_TRACE(c.text);
        const std::string json = std::string(R"({"at":")") + c.text + "\"}";
        if (c.ok) {
            const auto dated = codec::decode<Dated>(json);
            EXPECT_EQ(codec::decode<Dated>(codec::encode(dated)).at, dated.at);
        } else {
            testing_support::expectDecodeFailure<Dated>({c.text, json, "dataCorrupted", "at", "outside the years"});
        }
    }
}

namespace {
// The item carries its own trailing comma, so the tail has to supply the last element:
// repeated("[", "0,", 2, "0]") gives [0,0,0].
std::string repeated(std::string_view head, std::string_view item, std::size_t count, std::string_view tail) {
    std::string text(head);
    for (std::size_t i = 0; i < count; ++i) text += item;
    return text += tail;
}
}  // namespace

// The bound the service client holds an answer to before parsing it is never below what the parse
// then uses: the copy of the body, four bytes per structural character of its index and eight per
// tape entry of its document, for bodies dense in every way the parser counts, and for invalid
// ones, whose structure is indexed whole before the parse fails.
TEST(Codec, TheParseMemoryBoundIsNeverBelowWhatAParseUses) {
    const struct {
        const char* name;
        std::string body;
        double atMostPerByte;  // how close the bound stays
    } cases[] = {
        {"dense numbers", repeated("[", "0,", 50'000, "0]"), 14.1},
        {"dense empty strings", repeated("[", "\"\",", 50'000, "\"\"]"), 12.1},
        {"dense empty arrays", repeated("[", "[],", 50'000, "[]]"), 17},  // counted as if each held a value
        {"dense objects", repeated("[", "{\"a\":0},", 20'000, "{}]"), 14.1},
        {"deep nesting", std::string(500, '[') + std::string(500, ']'), 30},
        {"spaced out", repeated("[", " 0 , ", 50'000, "0]"), 14.1},
        {"text", repeated("{\"names\":[", "\"" + std::string(97, 'n') + "\",", 1'000, "\"\"]}"), 3},
        {"escapes", repeated("[", "\"\\n\\u0041\\\"\",", 10'000, "\"\"]"), 14.1},
        {"invalid: scalars without commas", repeated("[", "0 ", 50'000, "0]"), 14.1},
        {"invalid: unclosed", repeated("[", "0,", 50'000, ""), 14.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        simdjson::dom::parser parser;
        simdjson::dom::document document;
        // The final argument allows simdjson to copy the body into a padded buffer of its own,
        // which is why the body's size is counted as memory used.
        const auto parsed = parser.parse_into_document(document, c.body.data(), c.body.size(), true);
        // For the dense numbers, the 100,003 bytes are all structural, which adds four bytes each,
        // and a number takes two tape entries of eight bytes for its two characters. That makes
        // about 13 bytes for each byte of the body, just under the 14.1 allowed.
        std::size_t used = c.body.size() + 4 * std::size_t{parser.implementation->n_structural_indexes};
        // The first tape entry marks the root and tells where the tape ends; the mask removes the
        // type tag in its top byte. A failed parse leaves no finished tape to read, so only the
        // copy and the index are counted then.
        if (!parsed.error()) used += 8 * ((document.tape[0] & simdjson::internal::JSON_VALUE_MASK) + 1);
        const std::size_t bound = codec::parseMemoryBound(c.body);
        EXPECT_GE(bound, used);
        // The fixed 2048 bytes matter for a short body such as the nested arrays of 1,000 bytes;
        // for the long ones the factor decides.
        EXPECT_LE(static_cast<double>(bound), c.atMostPerByte * static_cast<double>(c.body.size()) + 2048);
    }
}

namespace {
// A record of optional members only, so that "{}" is one.
struct Note {
    std::optional<std::string> text;
    std::optional<double> at;
};
BOOST_DESCRIBE_STRUCT(Note, (), (text, at))

struct Numbers {
    std::vector<std::int64_t> values;
};
BOOST_DESCRIBE_STRUCT(Numbers, (), (values))

struct Held {
    // Each body of the budget test fills one of these members, so the storage it asks for belongs
    // to that kind of container alone.
    std::optional<std::vector<Note>> notes;
    std::optional<std::map<std::string, Note>> byKey;
    std::optional<std::vector<std::string>> texts;
    std::optional<JSONValue> any;
    OptionalBox<Note> boxed;
};
BOOST_DESCRIBE_STRUCT(Held, (), (notes, byKey, texts, any, boxed))

std::string numbered(std::string_view prefix, std::size_t i) {
    // Pads to eight digits so that all keys have the same length: 42 becomes 00000042. The number
    // may have at most eight digits, since the subtraction is unsigned.
    std::string digits = std::to_string(i);
    return std::string(prefix) + std::string(8 - digits.size(), '0') + digits;
}
}  // namespace

// What a decode builds is held to the budget with its parse: every container's elements, every
// map entry with its node, every text longer than a string holds in itself, every boxed value,
// counted as they are built. A budget that leaves the records exactly what they take beside the
// parse of a small body decodes; a byte less is refused as data corrupted where the records
// passed it.
TEST(Codec, TheRecordsADecodeBuildsAreHeldToItsBudget) {
    constexpr std::size_t count = 1000;
    // The longest text a string holds in itself, and one character more.
    const std::string inlineText(std::string().capacity(), 'i');
    const std::string longText(inlineText.size() + 1, 't');
    std::string entries = R"({"by_key":{)";
    std::string texts = R"({"texts":[)";
    // Copies the opening of the body only, so it has to stand before the loop that appends to both
    // strings.
    std::string inlineTexts = texts;
    for (std::size_t i = 0; i < count; ++i) {
        entries += (i ? ",\"" : "\"") + numbered("an-entry-whose-key-is-long-", i) + "\":{}";
        texts += (i ? ",\"" : "\"") + longText + "\"";
        inlineTexts += (i ? ",\"" : "\"") + inlineText + "\"";
    }
    entries += "}}";
    texts += "]}";
    inlineTexts += "]}";
    const struct {
        const char* name;
        std::string body;
        // Has to be exact, since the test also tries one byte less. A map entry counts its pair,
        // four pointers' worth of node, and 36 bytes of key text: 27 characters of prefix, eight
        // digits and the terminator. A long text likewise adds its length and one.
        std::size_t storage;  // what the records take, by the sizes of what holds them
        // Elements are charged to their container, so a list too large is refused at the list. A
        // long text is charged at its own path, and a budget one byte short gives out at the last
        // one, Index 999.
        std::string refusedAt;
    } cases[] = {
        {"elements of a list", repeated(R"({"notes":[)", "{},", count - 1, "{}]}"), count * sizeof(Note), "notes"},
        {"entries of a map and their keys", entries,
         count * (sizeof(std::pair<const std::string, Note>) + 4 * sizeof(void*) + 36), "byKey"},
        {"texts", texts, count * (sizeof(std::string) + longText.size() + 1),
         "texts \u2192 Index " + std::to_string(count - 1)},
        {"texts a string holds in itself", inlineTexts, count * sizeof(std::string), "texts"},
        {"any JSON", repeated(R"({"any":[)", "{},", count - 1, "{}]}"), count * sizeof(JSONValue), "any"},
        {"a boxed value", R"({"boxed":{"text":")" + longText + R"("}})", sizeof(Note) + longText.size() + 1,
         "boxed \u2192 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t parse = codec::parseMemoryBound(c.body);
        EXPECT_NO_THROW(codec::decode<Held>(c.body, parse + c.storage));
        EXPECT_NO_THROW(codec::decode<Held>(c.body));  // a decode without a budget is not held
        try {
            // One byte below the budget that was just accepted, which proves that the count is
            // exact and not merely large enough.
            codec::decode<Held>(c.body, parse + c.storage - 1);
            ADD_FAILURE() << "decoded within a budget it passes";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(codingPathText(e.context().codingPath), c.refusedAt);
            EXPECT_NE(e.context().debugDescription.find("the document parsed from its " +
                                                        std::to_string(c.body.size()) + " bytes could hold up to"),
                      std::string::npos)
                << e.context().debugDescription;
            EXPECT_NE(e.context().debugDescription.find(" an answer may take."), std::string::npos);
        }
    }
}

// A body larger than a lent parser takes gets a parser of its own, released once it has parsed:
// its records have what the copy of the body and the index of its structure took, and a budget
// of the parse's own bound holds them. A smaller body's lent parser stays while its records are
// built, and leaves them nothing of that budget.
TEST(Codec, TheRecordsOfALargeBodyHaveWhatItsReleasedParserTook) {
    for (const std::size_t numbers : {4'500'000, 450'000}) {  // 9 MB, past the 8 MiB a lent parser takes; 0.9 MB
        SCOPED_TRACE(numbers);
        const std::string body = repeated(R"({"values":[)", "0,", numbers - 1, "0]}");
        const auto decodes = [&] {
            try {
                // The budget covers the parse and nothing more. The large body's records need
                // 4,500,000 times eight bytes, 36 MB, and the released copy and index give back
                // about 9 MB and 36 MB. The small body's 3.6 MB of records have no such room, so
                // the decode is refused at the list.
                return codec::decode<Numbers>(body, codec::parseMemoryBound(body)).values.size() == numbers;
            } catch (const DecodingError& e) {
                EXPECT_EQ(codingPathText(e.context().codingPath), "values");
                return false;
            }
        };
        // The expected result follows from the size of the body: 9,000,012 bytes is above the
        // limit of 8,388,608 and must decode, and 900,012 bytes is below it and must be refused.
        EXPECT_EQ(decodes(), body.size() > (8u << 20));
    }
}
}  // namespace codec_tests
