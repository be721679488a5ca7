#pragma once

// Typed accessors of the string table "Answers". The level names of the onboarding answers, keyed by their raw values.
// Each call makes a new resource for the current locale.

#include <cstdint>
#include <string>

#include "Resources/LocalizedStringResource.hpp"

struct LocalizedStringResource::Answers {
    static LocalizedStringResource totalBeginner();      // "total_beginner"
    static LocalizedStringResource beginner();           // "beginner"
    static LocalizedStringResource upperBeginner();      // "upper_beginner"
    static LocalizedStringResource lowerIntermediate();  // "lower_intermediate"
    static LocalizedStringResource intermediate();       // "intermediate"
    static LocalizedStringResource upperIntermediate();  // "upper_intermediate"
    static LocalizedStringResource advanced();           // "advanced"
};
