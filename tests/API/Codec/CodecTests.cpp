/*
 * Decodes one JSON record into a struct and encodes it back. The structs list their members
 * through Boost.Describe, and two codec specializations add the enum's strings and the key that
 * may be absent. The tests compare fields, JSON text and a second decode.
 */
#include <gtest/gtest.h>

#include "API/Codec/Codec.hpp"

namespace {

enum class Orientation { vertical, horizontal };

struct Caption {
    std::string text;
    double startTime = 0;
    double endTime = 0;
    bool operator==(const Caption&) const = default;
};
BOOST_DESCRIBE_STRUCT(Caption, (), (text, startTime, endTime))

struct Item {
    std::string id;
    // Travels as thumbnail_url: the Raw ending is not part of the JSON key.
    std::optional<std::string> thumbnailUrlRaw;
    std::int64_t viewCount = 0;
    Date createdAt;
    std::vector<Caption> captions;
    std::optional<Orientation> orientation;
    std::vector<std::string> tags;
    bool operator==(const Item&) const = default;
};
BOOST_DESCRIBE_STRUCT(Item, (), (id, thumbnailUrlRaw, viewCount, createdAt, captions, orientation, tags))

}  // namespace

// A specialization must stand in an enclosing namespace and before its first use, so the unnamed
// namespace is closed here and reopened below.
template <>
struct codec::EnumStrings<Orientation> {
    static constexpr std::array<std::pair<Orientation, std::string_view>, 2> table{
        {{Orientation::vertical, "vertical"}, {Orientation::horizontal, "horizontal"}}};
};

template <>
struct codec::CodingTraits<Item> {
    // tags is not optional and kItem leaves it out; this entry lets it decode to an empty vector.
    static constexpr std::array<std::string_view, 1> defaulted{{"tags"}};
};

namespace {

const char* kItem = R"({"id":"c1","thumbnail_url":"https://x/y.jpg","view_count":12,
  "created_at":"2024-03-01T09:30:00Z","captions":[{"text":"hi","start_time":0,"end_time":1.5}],
  "orientation":"vertical"})";

TEST(Codec, DecodesARecordWithNestedArraysDatesAndDefaults) {
    auto item = codec::decode<Item>(kItem);
    EXPECT_EQ(item.id, "c1");
    EXPECT_EQ(item.thumbnailUrlRaw, "https://x/y.jpg");
    EXPECT_EQ(item.viewCount, 12);
    EXPECT_EQ(item.createdAt, DateFormat::makeDate(2024, 3, 1, 9, 30, 0));
    ASSERT_EQ(item.captions.size(), 1u);
    EXPECT_EQ(item.captions[0], (Caption{"hi", 0, 1.5}));
    EXPECT_EQ(item.orientation, Orientation::vertical);
    EXPECT_TRUE(item.tags.empty());
}

TEST(Codec, EncodedBodyRoundTrips) {
    auto item = codec::decode<Item>(kItem);
    auto body = codec::encode(item);
    // The round trip alone does not pin down the key spelling or the date format, so the text is
    // checked first.
    EXPECT_NE(body.find("\"thumbnail_url\":\"https://x/y.jpg\""), std::string::npos) << body;
    EXPECT_NE(body.find("\"created_at\":\"2024-03-01T09:30:00Z\""), std::string::npos) << body;
    EXPECT_EQ(codec::decode<Item>(body), item);
}

}  // namespace
