#pragma once

// The version of the application for which the person last saw the update alert, kept in the
// standard user defaults under "lastAlertVersion".

#include <mutex>
#include <string>
#include <string_view>

class UserDefaults;

// The value over one store: read from it once, on the first read or write, then held in memory
// and written through on every change. A change another process makes later is not seen.
class LastAlertVersion {
public:
    static constexpr std::string_view key = "lastAlertVersion";
    static constexpr std::string_view initial = "0.0.0";

    explicit LastAlertVersion(UserDefaults& store) : store_(store) {}
    const std::string& value();
    void set(std::string version);

private:
    void load();
    UserDefaults& store_;
    std::once_flag loaded_;
    std::string value_;
};

namespace Device {

// Over the standard store. Callers keep to one thread at a time.
std::string lastAlertVersion();
void setLastAlertVersion(std::string version);

}  // namespace Device
