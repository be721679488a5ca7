#include "Models/Vocabulary/WordGroupings.hpp"

TAVLIO_RECORD_EQUALITY_AND_HASH(WordGrouping)
