#include "Models/Community/Pokes.hpp"
