#include "Models/Community/Reactions.hpp"
