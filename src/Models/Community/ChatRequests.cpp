#include "Models/Community/ChatRequests.hpp"
