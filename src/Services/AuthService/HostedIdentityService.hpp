#pragma once

// The real identity service: configure() sets up the default app from the sign-in settings
// (Integrations/SignInSettings.hpp): its auth object talks to the hosted identity REST API,
// keeps the refresh token in the standard secret store and the user's profile in the
// application's data folder. The application installs it as Identity::shared() before the
// production tracker configures it.

#include <memory>

#include "Integrations/IdentityService.hpp"

class IdentityAuth;

class HostedIdentityService : public IdentityService {
public:
    // The one instance of the process.
    static std::shared_ptr<HostedIdentityService> shared();

    HostedIdentityService();
    ~HostedIdentityService() override;
    IdentityConfigurationFile configurationFile() const override;
    void setLoggerLevel(int level) override { loggerLevel_ = level; }
    void configure() override;
    std::optional<IdentityAppOptions> defaultAppOptions() const override;
    // The default app's auth object; nothing before configure().
    IdentityAuth* auth() const { return auth_.get(); }

private:
    int loggerLevel_ = 0;
    std::unique_ptr<IdentityAuth> auth_;
};
