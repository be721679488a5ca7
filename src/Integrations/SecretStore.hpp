#pragma once

// Where the application keeps its secrets (the identity service's refresh token, the tokens
// kept during an administrator's impersonation): the operating system's keychain through
// qtkeychain (the Secret Service on Linux, the Keychain on macOS), never a plain file. Tests
// and headless runs choose an in-memory store explicitly; there is no silent fallback.

#include <map>
#include <memory>
#include <optional>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Integrations/ClientError.hpp"

// A failure of the secret store; the code is qtkeychain's error code.
class SecretStoreError : public ClientError {
public:
    static constexpr const char* errorDomain = "SecretStoreErrorDomain";
    enum Code : long {
        entryNotFound = 1,
        couldNotDeleteEntry = 2,
        accessDeniedByUser = 3,
        accessDenied = 4,
        noBackendAvailable = 5,
        notImplemented = 6,
        otherError = 7,
    };
    SecretStoreError(long code, std::string description) : ClientError(errorDomain, code, std::move(description)) {}
    // No Secret Service could be reached (no session bus, no keyring daemon): the store is not
    // there at all, as opposed to one that refuses. qtkeychain reports a bus that cannot be
    // started ("Failed to execute child process "dbus-launch"") as its "other" error.
    bool isUnreachable() const {
        return code() == noBackendAvailable || code() == notImplemented || code() == otherError;
    }
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret stored under key; nothing when none is stored. Throws SecretStoreError when the
    // store cannot be reached or refuses.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString secret) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;

    // The store of this process, created on first use: the in-memory store when the environment
    // variable TAVLIO_SECRET_STORE is "memory", else the operating system's keychain under the
    // bundle identifier, with the suffix of a developer's server (ServiceScope).
    static std::shared_ptr<SecretStore> standard();
};

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service) : service_(std::move(service)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString service_;
};

// Secrets kept in memory for the life of the object: tests and headless runs.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString secret) override;
    QCoro::Task<void> remove(QString key) override;

    // Makes every following operation fail with this error (tests of a refusing keychain).
    void failWith(std::optional<SecretStoreError> error) { failure_ = std::move(error); }
    const std::map<QString, QString>& contents() const { return secrets_; }

private:
    void throwIfFailing() const;
    std::map<QString, QString> secrets_;
    std::optional<SecretStoreError> failure_;
};
