#include "Models/Community/DirectMessages.hpp"
