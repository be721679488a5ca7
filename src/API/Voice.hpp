#pragma once

// Voice rooms: the rooms active now, and the address and access token to join one.

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Community/VoiceRooms.hpp"

namespace API::Voice {

QCoro::Task<ActiveRoomsResponse> activeRooms();
// The token is registered with the console as a secret before it is returned.
QCoro::Task<VoiceTokenResponse> requestRoomToken(QString roomId);

}  // namespace API::Voice
