/*
 * Builds the process's identity client from the sign-in settings. configurationFile() answers from
 * the settings alone, so it can be asked before configure(); auth() and defaultAppOptions() have
 * nothing to give until configure() has built the auth object.
 */
#include "Services/AuthService/HostedIdentityService.hpp"

#include <QDir>
#include <QStandardPaths>

#include "Config/Constants.hpp"
#include "Integrations/SecretStore.hpp"
#include "Integrations/SignInSettings.hpp"
#include "Services/AuthService/IdentityAuth.hpp"

namespace {
// An empty setting becomes nothing, so a build without a client id is told apart without testing
// for empty text.
std::optional<std::string> nonEmpty(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}
}  // namespace

std::shared_ptr<HostedIdentityService> HostedIdentityService::shared() {
    static const auto service = std::make_shared<HostedIdentityService>();
    return service;
}

HostedIdentityService::HostedIdentityService() = default;
HostedIdentityService::~HostedIdentityService() = default;

IdentityConfigurationFile HostedIdentityService::configurationFile() const {
    IdentityConfigurationFile file;
    // No file is read here: a non-empty API key stands for one.
    file.exists = !Integrations::signInSettings().identityApiKey.isEmpty();
    file.bundleId = Constants::bundleIdentifier();
    return file;
}

void HostedIdentityService::configure() {
    // A second call must keep the first object: it holds the signed-in user, and auth() may have
    // handed out raw pointers to it.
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
