#include "Models/Vocabulary/VocabAnnotations.hpp"
