/*
 * Checks voice room JSON: the accepted room kinds, optional times, equality and hashing, and the
 * list and token responses. Fixtures are edited one value at a time, and failures are matched by
 * error kind and path. Rooms are compared by their full content, so the id alone does not decide
 * equality.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "Codec/Codec.hpp"
#include "Models/Community/VoiceRooms.hpp"
#include "support/RecordTests.hpp"

namespace voice_rooms_tests {

TEST(VoiceRooms, RoomKinds) {
    const JSONValue full = fixtureValue("contracts/VoiceRoom.json");
    EXPECT_EQ(codec::decode<VoiceRoom>(edited(full, {"room_type"}, "one_on_one")).roomType,
              VoiceRoom::VoiceRoomType::oneOnOne);
    EXPECT_EQ(codec::decode<VoiceRoom>(edited(full, {"room_type"}, "classroom")).roomType,
              VoiceRoom::VoiceRoomType::classroom);
    // The JSON spelling is what counts: "oneOnOne" is the C++ name and is rejected, as is a
    // capitalised "Classroom".
    for (const char* raw : {"group", "Classroom", "oneOnOne", ""})
        expectDecodeFailure<VoiceRoom>({raw, edited(full, {"room_type"}, raw), "dataCorrupted", "roomType"});
    const JSONValue rooms = fixtureValue("contracts/API.Voice.ActiveRoomsResponse.json");
    // One bad room fails the whole list instead of being skipped, and the path gives its
    // zero-based index.
    expectDecodeFailure<API::Voice::ActiveRoomsResponse>({"one room of an unknown kind",
                                                          edited(rooms, {"rooms", "0", "room_type"}, "group"),
                                                          "dataCorrupted", "rooms \u2192 Index 0 \u2192 roomType"});
    EXPECT_TRUE(codec::decode<API::Voice::ActiveRoomsResponse>(R"({"rooms":[]})").rooms.empty());
}

TEST(VoiceRooms, TimesAndEquality) {
    JSONValue bare = fixtureValue("contracts/VoiceRoom.json");
    // One time is missing and the other is replaced by a default JSONValue; both must decode as
    // absent.
    bare.asObject().erase("started_at");
    bare["ended_at"] = JSONValue();
    const auto room = codec::decode<VoiceRoom>(bare.serialized());
    EXPECT_FALSE(room.startedAt || room.endedAt);
    expectDecodeFailure<VoiceRoom>(
        {"no creation time", edited(bare, {"created_at"}, std::nullopt), "keyNotFound", "createdAt"});
    VoiceRoom ended = room;
    // Same id, different end time: the rooms are unequal, so the set below keeps both and drops
    // only the repeated one, giving 2.
    ended.endedAt = "2026-03-30T11:00:00Z";
    EXPECT_NE(room, ended);
    EXPECT_EQ(room.id, ended.id);
    const std::unordered_set<VoiceRoom> set{room, ended, room};
    EXPECT_EQ(set.size(), 2u);
    expectDecodeFailure<API::Voice::VoiceTokenResponse>({"no token", R"({"url":"wss://v"})", "keyNotFound", "token"});
}

}  // namespace voice_rooms_tests
