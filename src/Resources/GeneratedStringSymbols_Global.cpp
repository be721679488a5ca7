/*
 * Builds the string resources of the shared texts, each from its key, the table name and one
 * bundle description, with an argument where the text takes one.
 */
#include "Resources/GeneratedStringSymbols_Global.hpp"

namespace {

constexpr const char* kTable = "Global";

// The bundle every accessor of this table names: the application's own, described once.
const BundleDescription& tableBundle() {
    // Initialised once, on the first accessor call, even when several threads make it together.
    static const BundleDescription description{"Tavlio"};
    return description;
}

}  // namespace

LocalizedStringResource LocalizedStringResource::Global::immersionMode(std::string argument1) {
    // The argument is taken by value and moved into the list, so the caller's own string is
    // unaffected unless it was moved in.
    return make("IMMERSION_MODE", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::immersionModeActive(std::string argument1) {
    return make("IMMERSION_MODE_ACTIVE", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::guidedInput() {
    // The key is the text itself here, so its capitals and space are part of the lookup.
    return make("Guided Input", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::immersionModeGeneral() {
    return make("IMMERSION_MODE_GENERAL", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::koreanImmersion(std::string argument1) {
    return make("Korean Immersion", LocalizationValue::ofArguments({std::move(argument1)}), kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::naturalInput() {
    return make("Natural Input", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::shadowing() {
    return make("Shadowing", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Global::todaysKoreanImmersion(std::string argument1) {
    // The key holds the curly apostrophe U+2019; a plain ASCII one would be a different key.
    return make("Today\u2019s Korean Immersion", LocalizationValue::ofArguments({std::move(argument1)}), kTable,
                tableBundle());
}
