#include "Models/Community/ChatPages.hpp"
