/*
 * Caches one string over the defaults store: reads and writes both pass through load(), whose once
 * flag guards the initial read, and the free functions share one function-local instance.
 */
#include "Platform/Device.hpp"

#include "Config/UserDefaults.hpp"

void LastAlertVersion::load() {
    std::call_once(loaded_, [this] { value_ = store_.string(key).value_or(std::string(initial)); });
}

const std::string& LastAlertVersion::value() {
    load();
    return value_;
}

void LastAlertVersion::set(std::string version) {
    // Spends the once flag before assigning, so a later value() cannot replace the new version
    // with one read from the store.
    load();
    value_ = std::move(version);
    store_.set(key, value_);
}

namespace {
LastAlertVersion& standardLastAlertVersion() {
    static LastAlertVersion value(UserDefaults::standard());
    return value;
}
}  // namespace

std::string Device::lastAlertVersion() { return standardLastAlertVersion().value(); }

void Device::setLastAlertVersion(std::string version) { standardLastAlertVersion().set(std::move(version)); }
