#pragma once

// Live audio rooms the service hosts, and the answers of the voice-room endpoints. The times
// stay text: nothing here parses them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

struct VoiceRoom {
    enum class VoiceRoomType : std::uint8_t { oneOnOne, classroom };

    std::string id;  // the identity, and the path segment of the token request
    VoiceRoomType roomType = VoiceRoomType::oneOnOne;
    std::string hostUserId;
    std::optional<std::string> startedAt;
    std::optional<std::string> endedAt;
    std::string createdAt;
};
BOOST_DESCRIBE_STRUCT(VoiceRoom, (), (id, roomType, hostUserId, startedAt, endedAt, createdAt))
TAVLIO_EQUATABLE(VoiceRoom)

template <>
struct codec::EnumStrings<VoiceRoom::VoiceRoomType> {
    static constexpr auto table = codec::stringTable<VoiceRoom::VoiceRoomType>({
        {VoiceRoom::VoiceRoomType::oneOnOne, "one_on_one"},
        {VoiceRoom::VoiceRoomType::classroom, "classroom"},
    });
};

namespace API::Voice {

struct ActiveRoomsResponse {
    std::vector<VoiceRoom> rooms;
};
BOOST_DESCRIBE_STRUCT(ActiveRoomsResponse, (), (rooms))

struct VoiceTokenResponse {
    std::string url;
    std::string token;  // a secret: admits the user to the room
};
BOOST_DESCRIBE_STRUCT(VoiceTokenResponse, (), (url, token))

}  // namespace API::Voice
