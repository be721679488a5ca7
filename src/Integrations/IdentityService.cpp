#include "Integrations/IdentityService.hpp"

namespace {
std::shared_ptr<IdentityService>& installed() {
    static std::shared_ptr<IdentityService> service = std::make_shared<UnconfiguredIdentityService>();
    return service;
}
}  // namespace

namespace Identity {
IdentityService& shared() { return *installed(); }
void install(std::shared_ptr<IdentityService> service) {
    installed() = service ? std::move(service) : std::make_shared<UnconfiguredIdentityService>();
}
}  // namespace Identity
