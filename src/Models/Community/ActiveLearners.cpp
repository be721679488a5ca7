#include "Models/Community/ActiveLearners.hpp"
