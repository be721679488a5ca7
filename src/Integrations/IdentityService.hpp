#pragma once

// The hosted identity service as the production tracker's start-up sees it: set the client's
// log level, configure its default app, read the default app's options. The real client
// (Services/AuthService/HostedIdentityService.hpp) is installed by the application before the
// tracker starts; until then a client that configures nothing serves.

#include <memory>
#include <optional>
#include <string>

struct IdentityAppOptions {
    std::optional<std::string> projectId;
    std::optional<std::string> googleAppId;
    std::optional<std::string> bundleId;
    std::optional<std::string> gcmSenderId;
    // The OAuth client id of the Google sign-in.
    std::optional<std::string> clientId;
};

// The identity service's configuration file among the application's resources, as far as the
// start-up's preflight record reads it.
struct IdentityConfigurationFile {
    bool exists = false;
    std::optional<std::string> projectId;
    std::optional<std::string> bundleId;
    std::optional<std::string> googleAppId;
};

class IdentityService {
public:
    virtual ~IdentityService() = default;
    virtual IdentityConfigurationFile configurationFile() const = 0;
    virtual void setLoggerLevel(int level) = 0;
    // Configures the default app from the configuration file.
    virtual void configure() = 0;
    // The default app's options; nothing when there is no default app.
    virtual std::optional<IdentityAppOptions> defaultAppOptions() const = 0;
};

// Configures nothing and has no default app.
class UnconfiguredIdentityService : public IdentityService {
public:
    IdentityConfigurationFile configurationFile() const override { return {}; }
    void setLoggerLevel(int level) override { loggerLevel = level; }
    void configure() override { ++configureCount; }
    std::optional<IdentityAppOptions> defaultAppOptions() const override { return std::nullopt; }

    int loggerLevel = 0;
    int configureCount = 0;
};

namespace Identity {
IdentityService& shared();
void install(std::shared_ptr<IdentityService> service);
}  // namespace Identity
