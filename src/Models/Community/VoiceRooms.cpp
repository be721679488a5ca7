#include "Models/Community/VoiceRooms.hpp"
