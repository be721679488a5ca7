/*
 * Stores, reads and deletes secrets as coroutines, either in the system keychain or in a map in
 * memory. Each keychain operation creates one job, awaits it through run(), and turns the job's
 * error code into a result or a thrown SecretStoreError. The in-memory store gives the same
 * outcomes and can be told to fail. standard() picks one of the two for the whole process.
 */
#include "Integrations/SecretStore.hpp"

#include <cstdlib>
#include <memory>

#include <qcoro6/qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "Config/ServiceScope.hpp"
#include "Foundation/Console.hpp"

namespace {

// Runs one keychain job to its end; its owner deletes it.
QCoro::Task<void> run(QKeychain::Job* job) {
    // A qtkeychain job deletes itself after finishing by default; here the caller's unique_ptr
    // owns it and still reads its error and data afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);  // never a plain-text file
    bool finished = false;
    // Connected before start() so that a job finishing inside start() is noticed; awaiting the
    // signal after it was emitted would never resume.
    const auto connection = QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished) co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(connection);
}

// Keeps the job's own error number as the code, which isUnreachable() compares against.
SecretStoreError errorOf(const QKeychain::Job& job, const char* operation) {
    return SecretStoreError(static_cast<long>(job.error()), std::string("The keychain could not ") + operation +
                                                                " the secret: " + job.errorString().toStdString());
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::standard() {
    // The variable is read once, on the first call; later changes to it have no effect. The match
    // is exact, so "Memory" is reported as unknown and selects the keychain, while an unset or
    // empty variable selects it without a message.
    static const std::shared_ptr<SecretStore> store = []() -> std::shared_ptr<SecretStore> {
        const char* choice = std::getenv("TAVLIO_SECRET_STORE");
        if (choice && std::string_view(choice) == "memory") {
            Console::print("Secrets are kept in memory for this run (TAVLIO_SECRET_STORE=memory)");
            return std::make_shared<MemorySecretStore>();
        }
        if (choice && *choice && std::string_view(choice) != "keychain")
            Console::print("Unknown TAVLIO_SECRET_STORE value; secrets go to the keychain");
        return std::make_shared<KeychainSecretStore>(ServiceScope::keychainService());
    }();
    return store;
}

QCoro::Task<std::optional<QString>> KeychainSecretStore::read(QString key) {
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service_));
    job->setKey(key);
    co_await run(job.get());
    // A missing entry is an ordinary answer, so it is tested before the general error check, which
    // would throw.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw errorOf(*job, "read");
    co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::write(QString key, QString secret) {
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service_));
    job->setKey(key);
    job->setTextData(secret);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) throw errorOf(*job, "store");
}

QCoro::Task<void> KeychainSecretStore::remove(QString key) {
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service_));
    job->setKey(key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) throw errorOf(*job, "remove");
}

// Each operation calls this first, so a failing write or removal leaves the map unchanged.
void MemorySecretStore::throwIfFailing() const {
    if (failure_) throw *failure_;
}

QCoro::Task<std::optional<QString>> MemorySecretStore::read(QString key) {
    throwIfFailing();
    auto found = secrets_.find(key);
    if (found == secrets_.end()) co_return std::nullopt;
    co_return QString(found->second);  // a copy: co_return would move out of the map
}

QCoro::Task<void> MemorySecretStore::write(QString key, QString secret) {
    throwIfFailing();
    secrets_[key] = std::move(secret);
    // Makes the function a coroutine, which is what produces the Task although nothing is awaited.
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString key) {
    throwIfFailing();
    // Erasing an absent key does nothing, matching the keychain store, which ignores EntryNotFound
    // on removal.
    secrets_.erase(key);
    co_return;
}
