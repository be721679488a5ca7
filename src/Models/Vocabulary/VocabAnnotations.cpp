#include "Models/Vocabulary/VocabAnnotations.hpp"

TAVLIO_RECORD_EQUALITY_AND_HASH(TutorVocabAnnotation)
