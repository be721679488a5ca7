/*
 * Checks the JSON form of pokes, their senders and the payload for sending one. Most tests start
 * from a valid fixture, change one value by its key path, and decode the result, so a failure
 * points at that value. Errors are matched by kind and path, and for dates by message as well.
 * Payloads are tested in the encoding direction.
 */
#include <gtest/gtest.h>

#include "Codec/Codec.hpp"
#include "Models/Community/Pokes.hpp"
#include "support/RecordTests.hpp"

namespace pokes_tests {

TEST(Pokes, Kinds) {
    expectEnumRoundTrips<PokeType>(
        {{PokeType::congratulate, "congratulate"}, {PokeType::encourage, "encourage"}, {PokeType::nudge, "nudge"}});
    const JSONValue full = fixtureValue("contracts/Poke.json");
    // Looping over the enum's own case list means a newly added kind is decoded here without
    // editing this loop.
    for (PokeType type : codec::allCases<PokeType>())
        EXPECT_EQ(codec::decode<Poke>(edited(full, {"poke_type"}, std::string(codec::rawValue(type)))).pokeType, type);
    for (const char* raw : {"Nudge", "hug", ""})
        expectDecodeFailure<Poke>({raw, edited(full, {"poke_type"}, raw), "dataCorrupted", "pokeType"});
}

TEST(Pokes, Decoding) {
    const JSONValue full = fixtureValue("contracts/Poke.json");
    EXPECT_FALSE(codec::decode<Poke>(edited(full, {"message"}, nullptr)).message);
    // The offset is applied: 09:15 at +02:00 is expected as 07:15 UTC.
    EXPECT_EQ(codec::decode<Poke>(edited(full, {"created_at"}, "2026-03-30T09:15:00+02:00")).createdAt,
              DateFormat::makeDate(2026, 3, 30, 7, 15, 0));
    // A bare date is accepted and equals makeDate called without a time.
    EXPECT_EQ(codec::decode<Poke>(edited(full, {"created_at"}, "2026-03-30")).createdAt,
              DateFormat::makeDate(2026, 3, 30));
    JSONValue bare = fixtureValue("contracts/MiniUserBasic.json");
    // Both keys are removed, not set to null, to show that the two members may be missing.
    bare.asObject().erase("profile_picture_url");
    bare.asObject().erase("username");
    const auto sender = codec::decode<MiniUserBasic>(bare.serialized());
    EXPECT_FALSE(sender.profilePictureUrl || sender.username);
    // An error inside the sender carries the outer member first, then the inner one, joined by an
    // arrow. Fractional seconds and slashes are rejected, and the message repeats the offending
    // text.
    for (const auto& failure : std::vector<DecodeFailure>{
             {"no emoji", edited(full, {"emoji"}, std::nullopt), "keyNotFound", "emoji"},
             {"fractional seconds", edited(full, {"created_at"}, "2026-03-30T07:15:00.5Z"), "dataCorrupted",
              "createdAt", "Unable to parse date string: 2026-03-30T07:15:00.5Z"},
             {"a day with slashes", edited(full, {"created_at"}, "2026/03/30"), "dataCorrupted", "createdAt",
              "Unable to parse date string: 2026/03/30"},
             {"a sender without a name", edited(full, {"sending_mini_user", "name"}, std::nullopt), "keyNotFound",
              "sendingMiniUser \u2192 name"},
             {"a sender that is no object", edited(full, {"sending_mini_user"}, "learner-3"), "typeMismatch",
              "sendingMiniUser"},
         })
        expectDecodeFailure<Poke>(failure);
    expectDecodeFailure<TodaysPokesResponse>({"no pokes", "{}", "keyNotFound", "pokes"});
}

TEST(Pokes, EqualityAndPayload) {
    const auto poke = codec::decode<Poke>(fixture("contracts/Poke.json"));
    Poke renamed = poke;
    // The change sits inside the nested sender, so poke equality has to reach into that record.
    renamed.sendingMiniUser.username = "sam.o";
    EXPECT_NE(poke, renamed);
    EXPECT_EQ(poke, testing_support::roundTripped(poke));

    struct Case {
        SendPokePayload payload;
        const char* expected;
    };
    const Case cases[] = {
        {{"u", PokeType::nudge, std::nullopt, std::nullopt}, R"({"receiving_user_id":"u","poke_type":"nudge"})"},
        {{"u", PokeType::congratulate, "", "🎉"},
         R"({"receiving_user_id":"u","poke_type":"congratulate","message":"","emoji":"🎉"})"},
    };
    // Absent options are left out of the body, while an empty message is still written as "". Both
    // sides are parsed first, so spacing does not matter.
    for (const auto& c : cases) EXPECT_EQ(codec::parseJSON(codec::encode(c.payload)), codec::parseJSON(c.expected));
}

}  // namespace pokes_tests
