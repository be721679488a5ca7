#include "Resources/GeneratedStringSymbols_LiveActivity.hpp"

namespace {

constexpr const char* kTable = "LiveActivity";

// The bundle every accessor of this table names: the application's own, described once.
const BundleDescription& tableBundle() {
    static const BundleDescription description{"Tavlio"};
    return description;
}

}  // namespace

LocalizedStringResource LocalizedStringResource::LiveActivity::complete() {
    return make("Complete", std::nullopt, kTable, tableBundle());
}

LocalizedStringResource LocalizedStringResource::LiveActivity::left() {
    return make("left", std::nullopt, kTable, tableBundle());
}
