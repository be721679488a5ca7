#pragma once

// Typed accessors of the string table "LiveActivity". The texts of the lesson live activity.
// Each call makes a new resource for the current locale.

#include <cstdint>
#include <string>

#include "Resources/LocalizedStringResource.hpp"

struct LocalizedStringResource::LiveActivity {
    static LocalizedStringResource complete();  // "Complete"
    static LocalizedStringResource left();      // "left"
};
