/*
 * Holds the one identity service of the process behind a function-local static, so callers always
 * reach an object: installing null puts the unconfigured service back instead of leaving nothing.
 */
#include "Integrations/IdentityService.hpp"

namespace {
std::shared_ptr<IdentityService>& installedIdentityService() {
    static std::shared_ptr<IdentityService> service = std::make_shared<UnconfiguredIdentityService>();
    return service;
}
}  // namespace

namespace Identity {
IdentityService& shared() { return *installedIdentityService(); }
void install(std::shared_ptr<IdentityService> service) {
    installedIdentityService() = service ? std::move(service) : std::make_shared<UnconfiguredIdentityService>();
}
}  // namespace Identity
