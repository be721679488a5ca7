/*
 * Builds the string resources for the level names, each from its key, the table name and one
 * shared bundle description.
 */
#include "Resources/GeneratedStringSymbols_Answers.hpp"

namespace {

// Every accessor looks in this table, so the name must match the string table exactly.
constexpr const char* kTable = "Answers";

// The bundle every accessor of this table names: the application's own, described once.
const BundleDescription& tableBundle() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const BundleDescription description{"Tavlio"};
    return description;
}

}  // namespace

LocalizedStringResource LocalizedStringResource::Answers::totalBeginner() {
    // The nullopt stands where a text with placeholders would pass its arguments; the level names
    // take none.
    return make("total_beginner", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::beginner() {
    return make("beginner", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::upperBeginner() {
    return make("upper_beginner", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::lowerIntermediate() {
    return make("lower_intermediate", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::intermediate() {
    return make("intermediate", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::upperIntermediate() {
    return make("upper_intermediate", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::Answers::advanced() {
    return make("advanced", std::nullopt, kTable, tableBundle());
}
