/*
 * Supplies the equality and hash definitions for WordGrouping through one macro.
 */
#include "Models/WordGroupings.hpp"

TAVLIO_RECORD_EQUALITY_AND_HASH(WordGrouping)
