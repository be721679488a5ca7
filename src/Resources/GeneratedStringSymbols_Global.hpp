#pragma once

// Typed accessors of the string table "Global". Texts shared across the application's features.
// Each call makes a new resource for the current locale.

#include <cstdint>
#include <string>

#include "Resources/LocalizedStringResource.hpp"

struct LocalizedStringResource::Global {
    static LocalizedStringResource immersionMode(std::string argument1);          // "IMMERSION_MODE"
    static LocalizedStringResource immersionModeActive(std::string argument1);    // "IMMERSION_MODE_ACTIVE"
    static LocalizedStringResource guidedInput();                                 // "Guided Input"
    static LocalizedStringResource immersionModeGeneral();                        // "IMMERSION_MODE_GENERAL"
    static LocalizedStringResource koreanImmersion(std::string argument1);        // "Korean Immersion"
    static LocalizedStringResource naturalInput();                                // "Natural Input"
    static LocalizedStringResource shadowing();                                   // "Shadowing"
    static LocalizedStringResource todaysKoreanImmersion(std::string argument1);  // "Today\u2019s Korean Immersion"
};
