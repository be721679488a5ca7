#include "Models/Community/SessionRequests.hpp"
