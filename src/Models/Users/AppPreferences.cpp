/*
 * Builds the default settings once and returns them by value.
 */
#include "Models/Users/AppPreferences.hpp"

AppPreferences AppPreferences::defaults() {
    static const AppPreferences value{.appLanguage = Language::english()};
    return value;
}
