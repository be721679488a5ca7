#pragma once

// Pokes: the small gestures learners send each other, today's received pokes and the body of
// sending one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/URLCoding.hpp"
#include "Foundation/Date.hpp"
#include "Models/RecordEquality.hpp"

BOOST_DEFINE_FIXED_ENUM_CLASS(PokeType, std::uint8_t, congratulate, encourage, nudge)

// The least the service tells of a poke's sender.
struct MiniUserBasic {
    std::string id;
    std::string name;
    std::optional<URL> profilePictureUrl;
    std::optional<std::string> username;
};
BOOST_DESCRIBE_STRUCT(MiniUserBasic, (), (id, name, profilePictureUrl, username))
TAVLIO_EQUATABLE(MiniUserBasic)

struct Poke {
    std::string id;
    MiniUserBasic sendingMiniUser;
    PokeType pokeType = PokeType::nudge;
    std::optional<std::string> message;
    std::string emoji;
    Date createdAt;
};
BOOST_DESCRIBE_STRUCT(Poke, (), (id, sendingMiniUser, pokeType, message, emoji, createdAt))
TAVLIO_EQUATABLE(Poke)

struct TodaysPokesResponse {
    std::vector<Poke> pokes;
};
BOOST_DESCRIBE_STRUCT(TodaysPokesResponse, (), (pokes))

struct SendPokePayload {
    std::string receivingUserId;
    PokeType pokeType = PokeType::nudge;
    std::optional<std::string> message;
    std::optional<std::string> emoji;
};
BOOST_DESCRIBE_STRUCT(SendPokePayload, (), (receivingUserId, pokeType, message, emoji))
