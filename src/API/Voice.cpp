/*
 * Lists the active voice rooms and requests a room's token, the latter through fetchWithToken with
 * a label instead of the plain fetch.
 */
#include "API/Voice.hpp"

#include "API/APIClient.hpp"
#include "API/Arguments.hpp"

QCoro::Task<API::Voice::ActiveRoomsResponse> API::Voice::activeRooms() {
    return APIClient::fetch<ActiveRoomsResponse>({.path = "/voice/rooms/active"});
}

QCoro::Task<API::Voice::VoiceTokenResponse> API::Voice::requestRoomToken(QString roomId) {
    return fetchWithToken<VoiceTokenResponse>(
        {.method = HTTPMethod::POST, .path = APIClient::path("/voice/rooms/", roomId, "/token")}, "voice_room_token");
}
