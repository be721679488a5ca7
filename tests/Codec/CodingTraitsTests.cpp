/*
 * Pins down how the codec turns described structs and enumerations into JSON and back, and how the
 * options set per type change that. The test namespace is closed and reopened around the
 * specialisations of codec templates, each of which has to stand before the first use that would
 * instantiate the general template for its type. Good bodies are decoded or encoded directly,
 * while bad ones go through expectDecodeFailure with the error kind and path they must produce.
 * Some rules are checked by static_assert, so breaking them stops the build instead of failing a
 * test.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"
#include "support/Decoding.hpp"

namespace coding_traits_tests {

using testing_support::expectDecodeFailure;

namespace {

// A record whose description forgot a member is caught at compile time; a complete one passes.
struct Complete {
    std::string a;
    std::optional<std::vector<int>> b;
};
BOOST_DESCRIBE_STRUCT(Complete, (), (a, b))

struct Forgotten {
    std::string a;
    std::optional<std::vector<int>> b;
    // This member must stay out of the description below: listing it there would make
    // describesEveryMember true and break the negative assertion.
    bool c = false;
};
BOOST_DESCRIBE_STRUCT(Forgotten, (), (a, b))

static_assert(codec::detail::describesEveryMember<Complete>());
static_assert(!codec::detail::describesEveryMember<Forgotten>());

// Records above Boost's own 52-member limit describe and code like any other.
#define TAVLIO_FIELD(n) std::optional<int> f##n;
// The 54 optional integers and one string make 55 members, three past the limit. The integers may
// be missing from a body, but last is required, so it shows both that the final member is reached
// and that its absence is reported.
struct Wide {
    TAVLIO_FIELD(1)
    TAVLIO_FIELD(2)
    TAVLIO_FIELD(3) TAVLIO_FIELD(4) TAVLIO_FIELD(5) TAVLIO_FIELD(6) TAVLIO_FIELD(7) TAVLIO_FIELD(8) TAVLIO_FIELD(9)
        TAVLIO_FIELD(10) TAVLIO_FIELD(11) TAVLIO_FIELD(12) TAVLIO_FIELD(13) TAVLIO_FIELD(14) TAVLIO_FIELD(15)
            TAVLIO_FIELD(16) TAVLIO_FIELD(17) TAVLIO_FIELD(18) TAVLIO_FIELD(19) TAVLIO_FIELD(20) TAVLIO_FIELD(21)
                TAVLIO_FIELD(22) TAVLIO_FIELD(23) TAVLIO_FIELD(24) TAVLIO_FIELD(25) TAVLIO_FIELD(26) TAVLIO_FIELD(27)
                    TAVLIO_FIELD(28) TAVLIO_FIELD(29) TAVLIO_FIELD(30) TAVLIO_FIELD(31) TAVLIO_FIELD(32)
                        TAVLIO_FIELD(33) TAVLIO_FIELD(34) TAVLIO_FIELD(35) TAVLIO_FIELD(36) TAVLIO_FIELD(37)
                            TAVLIO_FIELD(38) TAVLIO_FIELD(39) TAVLIO_FIELD(40) TAVLIO_FIELD(41) TAVLIO_FIELD(42)
                                TAVLIO_FIELD(43) TAVLIO_FIELD(44) TAVLIO_FIELD(45) TAVLIO_FIELD(46) TAVLIO_FIELD(47)
                                    TAVLIO_FIELD(48) TAVLIO_FIELD(49) TAVLIO_FIELD(50) TAVLIO_FIELD(51) TAVLIO_FIELD(52)
                                        TAVLIO_FIELD(53) TAVLIO_FIELD(54) std::string last;
};
#undef TAVLIO_FIELD
BOOST_DESCRIBE_STRUCT(Wide, (),
                      (f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
                       f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40,
                       f41, f42, f43, f44, f45, f46, f47, f48, f49, f50, f51, f52, f53, f54, last))
static_assert(codec::detail::memberCount<Wide> == 55);

// A hand-written coding that reads null itself, and one that does not.
struct Mark {
    std::string text;
    bool operator==(const Mark&) const = default;
};
struct Plain {
    std::string text;
    bool operator==(const Plain&) const = default;
};

// A coding that fails with something other than the codec's errors.
struct Exploding {
    // Decoding never fills this, since the coding's decode throws on every path; only encode reads
    // it.
    std::string kind;
};

// Enumerations: case names as raw values by description, other raw values by one table.
enum class Shade { light, dark };
// The described names are the raw values as they stand, so renaming a case changes the JSON text
// it is read from and written as.
BOOST_DESCRIBE_ENUM(Shade, light, dark)
enum class Speed { slow, fast };

}  // namespace

}  // namespace coding_traits_tests

template <>
struct codec::Coding<coding_traits_tests::Mark> {
    // Lets null through to decode below. Without it a null would be refused with valueNotFound, as
    // it is for Plain, and this coding's own message would not appear.
    static constexpr bool acceptsNull = true;
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, coding_traits_tests::Mark& out) {
        // Null is dealt with before delegating, so that the error carries this coding's words and
        // the string coding receives only other values.
        if (e.is_null()) d.throwDataCorrupted("Cannot decode Mark");
        Coding<std::string>::decode(d, e, out.text);
    }
    static JSONValue encode(Encoder&, const coding_traits_tests::Mark& value) { return JSONValue(value.text); }
};

template <>
struct codec::Coding<coding_traits_tests::Plain> {
    // With no acceptsNull beside it, a null is refused, and this is the type name that the refusal
    // gives: type String.
    static constexpr std::string_view expectedType = "String";
    static void decode(Decoder& d, Element e, coding_traits_tests::Plain& out) {
        Coding<std::string>::decode(d, e, out.text);
    }
    static JSONValue encode(Encoder&, const coding_traits_tests::Plain& value) { return JSONValue(value.text); }
};

// Neither acceptsNull nor expectedType is declared here: a coding can do without both and still be
// used for decoding.
template <>
struct codec::Coding<coding_traits_tests::Exploding> {
    static void decode(Decoder&, Element e, coding_traits_tests::Exploding&) {
        // value_unsafe takes the result without checking it for an error, so is_string has to be
        // tested first. Every element that is not the string memory falls through to the
        // out_of_range below.
        if (e.is_string() && e.get_string().value_unsafe() == "memory") throw std::bad_alloc();
        throw std::out_of_range("position 99999999999999999999");
    }
    static JSONValue encode(Encoder&, const coding_traits_tests::Exploding& value) { return JSONValue(value.kind); }
};

template <>
struct codec::EnumStrings<coding_traits_tests::Speed> {
    // Speed has no description, so this table is the only source of its raw values. It pairs each
    // case with its JSON text: fast is written as FAST, and the text fast is refused.
    static constexpr auto table = codec::stringTable<coding_traits_tests::Speed>(
        {{coding_traits_tests::Speed::slow, "SLOW"}, {coding_traits_tests::Speed::fast, "FAST"}});
};

namespace coding_traits_tests {

namespace {

// Mark appears as a plain member, an optional, a list entry and a map value, and Plain as a member
// and a list entry, so that the null rule can be checked at each of these places. Members are
// found under snake_case keys, markByKey under mark_by_key.
struct Holder {
    Mark mark;
    Plain plain;
    std::optional<Mark> maybeMark;
    std::vector<Mark> marks;
    std::vector<Plain> plains;
    std::map<std::string, Mark> markByKey;
    Shade shade = Shade::light;
    Speed speed = Speed::slow;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (mark, plain, maybeMark, marks, plains, markByKey, shade, speed))

constexpr const char* kHolder =
    R"({"mark":"m","plain":"p","maybe_mark":"o","marks":["a"],"plains":["b"],"mark_by_key":{"k":"v"},
        "shade":"dark","speed":"FAST"})";

}  // namespace

TEST(CodingTraits, WideRecordsDecodeEveryMember) {
    // The key last opens the text although its member is declared at the end, so members have to
    // be found by key and not by position.
    std::string json = R"({"last":"end")";
    // Each value equals its field's number, so a value stored in the wrong member would show: f53
    // must hold 53.
    for (int i = 1; i <= 54; ++i) json += ",\"f" + std::to_string(i) + "\":" + std::to_string(i);
    json += "}";
    const auto wide = codec::decode<Wide>(json);
    EXPECT_EQ(wide.f1, 1);
    EXPECT_EQ(wide.f53, 53);
    EXPECT_EQ(wide.f54, 54);
    EXPECT_EQ(wide.last, "end");
    EXPECT_NE(codec::encode(wide).find("\"f54\":54"), std::string::npos);
    expectDecodeFailure<Wide>({"last missing", R"({"f54":1})", "keyNotFound", "last"});
}

TEST(CodingTraits, HandWrittenCodingsSeeNullOnlyWhenTheySaySo) {
    const auto holder = codec::decode<Holder>(kHolder);
    EXPECT_EQ(holder.mark.text, "m");
    EXPECT_EQ(holder.shade, Shade::dark);
    EXPECT_EQ(holder.speed, Speed::fast);
    EXPECT_NE(codec::encode(holder).find(R"("shade":"dark")"), std::string::npos);
    EXPECT_NE(codec::encode(holder).find(R"("speed":"FAST")"), std::string::npos);

    // The good body is parsed once and each row below changes a single value in it, so the failure
    // reported comes from that change alone. Edits are addressed by wire key, as in mark_by_key,
    // while the expected path uses the member's name, markByKey.
    const JSONValue base = codec::parseJSON(kHolder);
    using testing_support::edited;
    for (const auto& failure : std::vector<testing_support::DecodeFailure>{
             // The coding that reads null gives its own error, wherever the null stands.
             {"mark null", edited(base, {"mark"}, nullptr), "dataCorrupted", "mark", "Cannot decode Mark"},
             {"mark in list null", edited(base, {"marks", "0"}, nullptr), "dataCorrupted", "marks \u2192 Index 0",
              "Cannot decode Mark"},
             {"mark in map null", edited(base, {"mark_by_key", "k"}, nullptr), "dataCorrupted", "markByKey \u2192 k",
              "Cannot decode Mark"},
             // Any other coding fails with valueNotFound under the JSON type it names.
             {"plain null", edited(base, {"plain"}, nullptr), "valueNotFound", "plain", "type String"},
             {"plain in list null", edited(base, {"plains", "0"}, nullptr), "valueNotFound", "plains \u2192 Index 0",
              "type String"},
             {"plain a number", edited(base, {"plain"}, 3), "typeMismatch", "plain", "Expected to decode String"},
             {"shade unknown", edited(base, {"shade"}, "dim"), "dataCorrupted", "shade", "invalid String value dim"},
             {"speed by case name", edited(base, {"speed"}, "fast"), "dataCorrupted", "speed",
              "invalid String value fast"},
         })
        expectDecodeFailure<Holder>(failure);

    // An optional is absent on null, whatever its coding says.
    EXPECT_FALSE(codec::decode<Holder>(edited(base, {"maybe_mark"}, nullptr)).maybeMark);
}

namespace {

// A member kept in memory only, and an optional that a body clears with null.
struct Sparse {
    std::string name;
    std::map<std::string, JSONValue> scratch;
    std::optional<std::string> startTime;
    std::optional<std::string> note;
};
BOOST_DESCRIBE_STRUCT(Sparse, (), (name, scratch, startTime, note))

}  // namespace

}  // namespace coding_traits_tests

template <>
struct codec::CodingTraits<coding_traits_tests::Sparse> {
    // The member stays in the description, where leaving it out would count as forgotten, and is
    // taken out of coding here instead.
    static constexpr auto transient = codec::members(&coding_traits_tests::Sparse::scratch);
    // Only members listed here are written as null when empty. The other optional, note, is then
    // left out of the output altogether.
    static constexpr auto nullWhenAbsent = codec::members(&coding_traits_tests::Sparse::startTime);
};

namespace coding_traits_tests {

TEST(CodingTraits, TransientMembersAreNeverCodedAndNullWhenAbsentWritesNull) {
    // Whatever stands under a transient key is ignored, a wrong type included.
    for (const char* json : {R"({"name":"n"})", R"({"name":"n","scratch":{"a":1}})", R"({"name":"n","scratch":"x"})",
                             R"({"name":"n","scratch":null})"}) {
        SCOPED_TRACE(json);
        EXPECT_TRUE(codec::decode<Sparse>(json).scratch.empty());
    }
    // The map gets an entry so that its absence from the output is due to the transient rule and
    // not to its being empty.
    Sparse value{.name = "n", .scratch = {{"a", JSONValue(1)}}};
    EXPECT_EQ(codec::encodeToValue(value), codec::parseJSON(R"({"name":"n","start_time":null})"));
    value.startTime = "07:30";
    value.note = "x";
    EXPECT_EQ(codec::encodeToValue(value), codec::parseJSON(R"({"name":"n","start_time":"07:30","note":"x"})"));
    // Decoding reads the null as absent, like any optional.
    EXPECT_FALSE(codec::decode<Sparse>(R"({"name":"n","start_time":null})").startTime);
}

TEST(CodingTraits, RawValuesComeFromTheDescriptionOrTheTable) {
    EXPECT_EQ(codec::rawValue(Shade::dark), "dark");
    EXPECT_EQ(codec::rawValue(Speed::fast), "FAST");
    EXPECT_EQ(codec::enumFromRawValue<Speed>("SLOW"), Speed::slow);
    // Once a table gives the raw values, the C++ case name is no longer one of them. An unknown
    // text yields an empty result here, not an exception.
    EXPECT_FALSE(codec::enumFromRawValue<Speed>("slow"));
    // The order counts as well: the comparison fails unless light comes before dark.
    EXPECT_EQ(codec::allCases<Shade>(), (std::vector<Shade>{Shade::light, Shade::dark}));
}

TEST(CodingTraits, NothingButTheHousesErrorsLeavesDecode) {
    // The two bodies steer Exploding to its two throws: memory to bad_alloc, range to
    // out_of_range. The standard exceptions share only std::exception as a base, so catching one
    // kind would not cover the other.
    for (const char* json : {R"("memory")", R"("range")"}) {
        SCOPED_TRACE(json);
        try {
            (void)codec::decode<Exploding>(json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_NE(error.context().debugDescription.find("could not be decoded"), std::string::npos);
        } catch (...) {
            // Without this handler a foreign exception would leave the test at the first body, and
            // the second would not be tried.
            ADD_FAILURE() << "another exception escaped";
        }
    }
}

namespace {

// Members read by readers of their own, one of them also under a legacy key, and one read first.
struct Lenient {
    // Declared before second, which readFirst names below, so that the reading order and the
    // declaration order differ and a test can tell them apart.
    std::string first;
    std::string second;
    std::string name;
    std::optional<std::string> kind;
    std::vector<int> sizes;
    bool flag = false;
};
BOOST_DESCRIBE_STRUCT(Lenient, (), (first, second, name, kind, sizes, flag))

// Each reader marks what it read, so that a test sees which one ran.
void readKindIfText(codec::Decoder&, codec::Element e, std::optional<std::string>& out) {
    // Anything but a string empties the member instead of failing, so 3 or a list under kind
    // decodes to nullopt.
    if (e.is_string()) out = "new:" + std::string(e.get_string().value_unsafe());
    else out.reset();
}

// Stricter than the reader for the member's own key: decodeValue refuses what is not a string, so
// 7 under old_kind is a typeMismatch, while a number under kind gives nullopt. Null does not get
// this far, since it yields an empty member where decoding it into a string would fail with
// valueNotFound.
void readOldKind(codec::Decoder& d, codec::Element e, std::optional<std::string>& out) {
    std::string text;
    codec::decodeValue(d, e, text);
    out = "old:" + text;
}

// The whole list is decoded before it is filtered, so an entry of the wrong type still fails the
// record at its index, and only valid negative numbers are dropped. Order and duplicates survive:
// [1,-2,3,3] becomes 1, 3, 3.
void readNonNegativeSizes(codec::Decoder& d, codec::Element e, std::vector<int>& out) {
    std::vector<int> all;
    codec::decodeValue(d, e, all);
    // The loop only appends, so whatever the member held on entry has to go first.
    out.clear();
    for (int size : all)
        if (size >= 0) out.push_back(size);
}

}  // namespace

}  // namespace coding_traits_tests

template <>
struct codec::CodingTraits<coding_traits_tests::Lenient> {
    // A defaulted member may be missing, and sizes may also be null, leaving the empty list. A
    // value of the wrong type is not excused by this: sizes given as a string still fails.
    static constexpr auto defaulted =
        codec::members(&coding_traits_tests::Lenient::sizes, &coding_traits_tests::Lenient::flag);
    // Each entry replaces the normal decoding of one member by a function. Under readOnlyTrue only
    // the JSON value true sets flag; 1, the string "true" and an object all give false without an
    // error.
    static constexpr auto readers = codec::members(
        codec::readWith(&coding_traits_tests::Lenient::kind, &coding_traits_tests::readKindIfText),
        codec::readWith(&coding_traits_tests::Lenient::sizes, &coding_traits_tests::readNonNegativeSizes),
        codec::readWith(&coding_traits_tests::Lenient::flag, &codec::readOnlyTrue));
    // Legacy keys are given in camelCase: oldKind is found as old_kind in the JSON and named
    // oldKind in error paths. The reader is optional. Without one the member's usual reading
    // applies, which is plain string decoding for name and readNonNegativeSizes for sizes.
    static constexpr auto legacyKeys = codec::members(
        codec::legacyKey(&coding_traits_tests::Lenient::kind, "oldKind", &coding_traits_tests::readOldKind),
        codec::legacyKey(&coding_traits_tests::Lenient::name, "title"),
        codec::legacyKey(&coding_traits_tests::Lenient::sizes, "oldSizes"));
    static constexpr auto readFirst = codec::members(&coding_traits_tests::Lenient::second);
};

namespace coding_traits_tests {

// The numbers are positions in the description: 1 is second, moved to the front, and the others
// follow in their declared order. Holder names no member to read first and so keeps 0 to 7.
static_assert(codec::detail::readingOrder<Lenient>() == std::array<std::size_t, 6>{1, 0, 2, 3, 4, 5});
static_assert(codec::detail::readingOrder<Holder>() == std::array<std::size_t, 8>{0, 1, 2, 3, 4, 5, 6, 7});

namespace {

// The minimal Lenient body with these members added (JSON text after the required keys).
std::string lenientWith(const std::string& members) {
    // The comma is added only when there is something to follow it, because a trailing one would
    // not be valid JSON. The argument is raw text of one or more members, such as "flag":true, and
    // goes in after name.
    return R"({"first":"a","second":"b","name":"n")" + (members.empty() ? "" : "," + members) + "}";
}

}  // namespace

TEST(CodingTraits, ReadersReadOnlyTheValueFound) {
    struct Case {
        std::string members;
        std::optional<std::string> kind;
        std::vector<int> sizes;
        bool flag;
    };
    // The first row checks the untouched defaults, and the others add one member each. Wrong types
    // under kind and flag succeed because their readers forgive them; sizes does not, so its wrong
    // types are among the failures further down.
    const std::vector<Case> cases = {
        {"", std::nullopt, {}, false},
        {R"("kind":"x")", "new:x", {}, false},
        {R"("kind":3)", std::nullopt, {}, false},
        {R"("kind":["x"])", std::nullopt, {}, false},
        {R"("kind":null)", std::nullopt, {}, false},
        {R"("sizes":[1,-2,3,3])", std::nullopt, {1, 3, 3}, false},
        {R"("sizes":null)", std::nullopt, {}, false},
        {R"("sizes":[])", std::nullopt, {}, false},
        {R"("flag":true)", std::nullopt, {}, true},
        {R"("flag":false)", std::nullopt, {}, false},
        {R"("flag":"true")", std::nullopt, {}, false},
        {R"("flag":1)", std::nullopt, {}, false},
        {R"("flag":{})", std::nullopt, {}, false},
        {R"("flag":null)", std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const auto value = codec::decode<Lenient>(lenientWith(c.members));
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.sizes, c.sizes);
        EXPECT_EQ(value.flag, c.flag);
    }
    // A null inside the list is not the same as a null list: [null] fails at Index 0, although
    // null for sizes itself is accepted.
    for (const auto& failure : std::vector<testing_support::DecodeFailure>{
             {"sizes not a list", lenientWith(R"("sizes":"1")"), "typeMismatch", "sizes"},
             {"a size not a number", lenientWith(R"("sizes":[1,"2"])"), "typeMismatch", "sizes \u2192 Index 1"},
             {"a size null", lenientWith(R"("sizes":[null])"), "valueNotFound", "sizes \u2192 Index 0"},
         })
        expectDecodeFailure<Lenient>(failure);
}

TEST(CodingTraits, LegacyKeysAreReadOnlyWithoutTheMembersOwnKey) {
    struct Case {
        std::string json;
        std::string name;
        std::optional<std::string> kind;
    };
    // The second and third rows differ only in the order of the two keys. The member's own key has
    // to win both times, so the decoder cannot settle for whichever it meets first.
    const std::vector<Case> cases = {
        {lenientWith(R"("old_kind":"y")"), "n", "old:y"},
        {lenientWith(R"("kind":"x","old_kind":"y")"), "n", "new:x"},
        {lenientWith(R"("old_kind":"y","kind":"x")"), "n", "new:x"},
        // The own key hides the legacy one whatever it holds.
        {lenientWith(R"("kind":null,"old_kind":"y")"), "n", std::nullopt},
        {lenientWith(R"("kind":4,"old_kind":"y")"), "n", std::nullopt},
        {lenientWith(R"("old_kind":null)"), "n", std::nullopt},
        // The first of repeated legacy keys is read, as of repeated own keys.
        {lenientWith(R"("old_kind":"y","old_kind":"z")"), "n", "old:y"},
        // Without a reader of its own, the legacy key is read as the member's key is.
        {R"({"first":"a","second":"b","title":"t"})", "t", std::nullopt},
        {R"({"first":"a","second":"b","title":"t","name":"n"})", "n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = codec::decode<Lenient>(c.json);
        EXPECT_EQ(value.name, c.name);
        EXPECT_EQ(value.kind, c.kind);
    }
    for (const auto& failure : std::vector<testing_support::DecodeFailure>{
             // A legacy key's failure is reported under it, by its own reader's rule.
             {"legacy kind a number", lenientWith(R"("old_kind":7)"), "typeMismatch", "oldKind"},
             {"legacy name a number", R"({"first":"a","second":"b","title":5})", "typeMismatch", "title"},
             {"legacy name null", R"({"first":"a","second":"b","title":null})", "valueNotFound", "title"},
             // A member missing under both keys is missing under its own.
             {"no name at all", R"({"first":"a","second":"b"})", "keyNotFound", "name"},
         })
        expectDecodeFailure<Lenient>(failure);
}

TEST(CodingTraits, ALegacyKeyWithoutAReaderIsReadByTheMembersOwnReader) {
    // The first list would come out as 1, -2, 3 if the legacy key bypassed the member's reader. In
    // the second row the own key wins, and its -1 is dropped, leaving only 4.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {lenientWith(R"("old_sizes":[1,-2,3])"), {1, 3}},
        {lenientWith(R"("sizes":[-1,4],"old_sizes":[1,-2,3])"), {4}},
    };
    for (const auto& [json, sizes] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(codec::decode<Lenient>(json).sizes, sizes);
    }
}

TEST(CodingTraits, MembersReadFirstReportTheirFaultsFirstAndWriteInPlace) {
    // The path reported tells which member was read first. With both values numbers, first stands
    // earlier in the declaration and in the text, yet the error names second. The third row shows
    // that first is still checked once second is good.
    for (const auto& failure : std::vector<testing_support::DecodeFailure>{
             {"both missing", R"({"name":"n"})", "keyNotFound", "second"},
             {"both numbers", R"({"first":1,"second":2,"name":"n"})", "typeMismatch", "second"},
             {"only the first wrong", R"({"first":1,"second":"b","name":"n"})", "typeMismatch", "first"},
             {"second and a later member wrong", R"({"first":"a","second":2,"name":3})", "typeMismatch", "second"},
         })
        expectDecodeFailure<Lenient>(failure);

    // Writing knows nothing of readers, legacy keys or reading order.
    const Lenient value{.first = "a", .second = "b", .name = "n", .kind = "k", .sizes = {-1}, .flag = true};
    // This value would not survive a round trip: the -1 is written as it stands, but reading would
    // drop it, and the kind k would come back as new:k.
    EXPECT_EQ(codec::encode(value), R"({"first":"a","second":"b","name":"n","kind":"k","sizes":[-1],"flag":true})");
    EXPECT_EQ(codec::encodeToValue(value), codec::parseJSON(codec::encode(value)));
}

namespace {

// An enumeration declared and described in one list, longer than Boost's own loop reaches.
BOOST_DEFINE_ENUM_CLASS(WideKey, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12, k13, k14, k15, k16, k17, k18, k19,
                        k20, k21, k22, k23, k24, k25, k26, k27, k28, k29, k30, k31, k32, k33, k34, k35, k36, k37, k38,
                        k39, k40, k41, k42, k43, k44, k45, k46, k47, k48, k49, k50, k51, k52, k53, k54, k55, k56, k57,
                        k58, k59, k60)

}  // namespace

// The last case and the count of 60 would reveal a description cut short, and k53 is tried because
// it is the first case past 52. Decoding and encoding a bare enumeration also show that a single
// JSON string can be the whole document.
TEST(CodingTraits, EnumerationsDefinedInOneListKeepEveryCase) {
    const auto cases = codec::allCases<WideKey>();
    // This has to stop the test on failure, because front and back on an empty vector are
    // undefined behaviour.
    ASSERT_EQ(cases.size(), 60u);
    EXPECT_EQ(cases.front(), WideKey::k1);
    EXPECT_EQ(cases.back(), WideKey::k60);
    EXPECT_EQ(codec::rawValue(WideKey::k53), "k53");
    EXPECT_EQ(codec::enumFromRawValue<WideKey>("k60"), WideKey::k60);
    EXPECT_EQ(codec::decode<WideKey>(R"("k59")"), WideKey::k59);
    EXPECT_EQ(codec::encode(WideKey::k60), R"("k60")");
}

}  // namespace coding_traits_tests
