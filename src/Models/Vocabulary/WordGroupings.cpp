#include "Models/Vocabulary/WordGroupings.hpp"
