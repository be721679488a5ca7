#pragma once

// The administrator's override token of the authentication service, as the production tracker
// reads it on every track, identify and person-properties call: the empty string except while
// an administrator impersonates a user. The authentication service implements the source and
// installs itself; until then there is no override.

#include <memory>
#include <string>

class AdminOverrideSource {
public:
    virtual ~AdminOverrideSource() = default;
    // Never fails.
    virtual std::string adminOverriddenAuthToken() const = 0;
};

namespace AdminOverride {
void install(std::shared_ptr<AdminOverrideSource> source);
// The installed source's token; empty when none is installed.
std::string currentToken();
}  // namespace AdminOverride
