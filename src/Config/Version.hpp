#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Error.hpp"

// The application's own version and the comparison of dotted three-part versions.
namespace Version {

// The bundle's short version string ("1.4.2"), sent as the "Version" header and registered
// with every analytics event. Compiled in; read once.
const std::string& current();

// Whether tested is newer than reference, comparing (major, minor, patch) numerically. Only
// components that parse completely as a decimal integer count; none when either side does not
// have exactly three of them.
std::optional<bool> isNewer(std::string_view tested, std::string_view reference);

// "1.4.2" from ".", 1, 4, 2.
std::string format(std::string_view separator, std::int64_t major, std::int64_t minor, std::int64_t patch);

}  // namespace Version

class VersionError : public Error {
public:
    enum class Kind { invalidBundleInfo, invalidResponse };

    explicit VersionError(Kind kind);
    Kind kind() const noexcept { return kind_; }

    friend bool operator==(const VersionError& a, const VersionError& b) { return a.kind_ == b.kind_; }

private:
    Kind kind_;
};
