#include "Models/Community/Reactions.hpp"

TAVLIO_RECORD_EQUALITY_AND_HASH(ReactionSummary)
