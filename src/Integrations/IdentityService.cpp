#include "Integrations/IdentityService.hpp"

#include <QDir>
#include <QStandardPaths>

#include "Config/Constants.hpp"
#include "Integrations/IdentityAuth.hpp"
#include "Integrations/SecretStore.hpp"
#include "Integrations/SignInSettings.hpp"

namespace {
std::shared_ptr<IdentityService>& installed() {
    static std::shared_ptr<IdentityService> service = std::make_shared<HostedIdentityService>();
    return service;
}

std::optional<std::string> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}
}  // namespace

HostedIdentityService::HostedIdentityService() = default;
HostedIdentityService::~HostedIdentityService() = default;

IdentityConfigurationFile HostedIdentityService::configurationFile() const {
    IdentityConfigurationFile file;
    file.exists = !Integrations::signInSettings().identityApiKey.isEmpty();
    file.bundleId = Constants::bundleIdentifier();
    return file;
}

void HostedIdentityService::configure() {
    if (auth_) return;
    const auto& settings = Integrations::signInSettings();
    IdentityAuth::Configuration configuration;
    configuration.apiKey = settings.identityApiKey;
    configuration.accountsUrl = settings.identityUrl;
    configuration.tokenUrl = settings.identityTokenUrl;
    configuration.profileFile =
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("identity-user.json");
    configuration.secrets = SecretStore::standard();
    auth_ = std::make_unique<IdentityAuth>(std::move(configuration));
}

std::optional<IdentityAppOptions> HostedIdentityService::defaultAppOptions() const {
    if (!auth_) return std::nullopt;
    IdentityAppOptions options;
    options.bundleId = Constants::bundleIdentifier();
    options.clientId = nonEmpty(Integrations::signInSettings().googleClientId);
    return options;
}

namespace Identity {
IdentityService& shared() { return *installed(); }
void install(std::shared_ptr<IdentityService> service) {
    installed() = service ? std::move(service) : std::make_shared<HostedIdentityService>();
}
}  // namespace Identity
