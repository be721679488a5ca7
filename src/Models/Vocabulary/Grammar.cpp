#include "Models/Vocabulary/Grammar.hpp"
