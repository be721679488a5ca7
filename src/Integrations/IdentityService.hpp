#pragma once

// The hosted identity service as the application sees it: the production tracker's start-up
// sets the client's log level, configures its default app and reads the default app's options;
// the authentication service then uses the default app's auth object (IdentityAuth).

#include <memory>
#include <optional>
#include <string>

class IdentityAuth;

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
    // The default app's auth object; nothing before configure().
    virtual IdentityAuth* auth() = 0;
};

// The real service: configure() sets up the default app from the sign-in settings
// (Integrations/SignInSettings.hpp) with the standard secret store and the profile file in
// the application's data folder.
class HostedIdentityService : public IdentityService {
public:
    HostedIdentityService();
    ~HostedIdentityService() override;
    IdentityConfigurationFile configurationFile() const override;
    void setLoggerLevel(int level) override { loggerLevel_ = level; }
    void configure() override;
    std::optional<IdentityAppOptions> defaultAppOptions() const override;
    IdentityAuth* auth() override { return auth_.get(); }

private:
    int loggerLevel_ = 0;
    std::unique_ptr<IdentityAuth> auth_;
};

// Configures nothing and has no default app.
class UnconfiguredIdentityService : public IdentityService {
public:
    IdentityConfigurationFile configurationFile() const override { return {}; }
    void setLoggerLevel(int level) override { loggerLevel = level; }
    void configure() override { ++configureCount; }
    std::optional<IdentityAppOptions> defaultAppOptions() const override { return std::nullopt; }
    IdentityAuth* auth() override { return nullptr; }

    int loggerLevel = 0;
    int configureCount = 0;
};

namespace Identity {
// The installed service; the hosted one unless a test installs another.
IdentityService& shared();
void install(std::shared_ptr<IdentityService> service);
}  // namespace Identity
