/*
 * Holds one process-wide token source: install replaces it, and while none is set currentToken
 * returns an empty string instead of asking it.
 */
#include "Tracking/AdminOverride.hpp"

namespace {
std::shared_ptr<AdminOverrideSource>& installed() {
    static std::shared_ptr<AdminOverrideSource> source;
    return source;
}
}  // namespace

namespace AdminOverride {
void install(std::shared_ptr<AdminOverrideSource> source) { installed() = std::move(source); }
std::string currentToken() {
    const auto& source = installed();
    return source ? source->adminOverriddenAuthToken() : std::string();
}
}  // namespace AdminOverride
