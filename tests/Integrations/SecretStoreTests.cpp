#include <gtest/gtest.h>

#include <cstdlib>

#include <QUuid>

#include "Integrations/SecretStore.hpp"
#include "support/Await.hpp"

namespace secret_store_tests {

using testing_support::await;

namespace {

// The behaviour every store owes: absent until written, the last write wins, removal of
// something absent succeeds, keys do not mix.
void expectStoreBehaviour(SecretStore& store, const QString& prefix) {
    const QString key = prefix + QStringLiteral(".refresh");
    const QString other = prefix + QStringLiteral(".other");
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    await(store.write(key, QStringLiteral("first")));
    await(store.write(key, QStringLiteral("sécond ✓")));
    await(store.write(other, QStringLiteral("other")));
    EXPECT_EQ(await(store.read(key)), QStringLiteral("sécond ✓"));
    EXPECT_EQ(await(store.read(key)), QStringLiteral("sécond ✓")) << "reading takes nothing away";
    await(store.remove(key));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    EXPECT_NO_THROW(await(store.remove(key)));
    EXPECT_EQ(await(store.read(other)), QStringLiteral("other"));
    await(store.remove(other));
}

TEST(SecretStoreTest, TheMemoryStoreKeepsReplacesAndRemoves) {
    MemorySecretStore store;
    expectStoreBehaviour(store, QStringLiteral("memory"));
}

TEST(SecretStoreTest, ARefusingStoreFailsEveryOperationWithItsError) {
    MemorySecretStore store;
    store.failWith(SecretStoreError(5, "The keychain is locked."));
    for (int operation = 0; operation < 3; ++operation) {
        SCOPED_TRACE(operation);
        try {
            if (operation == 0) (void)await(store.read("k"));
            if (operation == 1) await(store.write("k", "v"));
            if (operation == 2) await(store.remove("k"));
            ADD_FAILURE() << "no error";
        } catch (const SecretStoreError& error) {
            EXPECT_EQ(error.code(), 5);
            EXPECT_EQ(error.domain(), SecretStoreError::errorDomain);
        }
    }
}

TEST(SecretStoreTest, TestsChooseTheMemoryStoreExplicitly) {
    // The test environment sets TAVLIO_SECRET_STORE=memory; nothing here may reach a keychain.
    ASSERT_STREQ(std::getenv("TAVLIO_SECRET_STORE"), "memory");
    EXPECT_NE(dynamic_cast<MemorySecretStore*>(SecretStore::standard().get()), nullptr);
}

// Runs against a real Secret Service: tests/Integrations/run-with-secret-service.sh starts a
// private D-Bus session with an unlocked gnome-keyring and sets TAVLIO_KEYCHAIN_TEST=1.
TEST(KeychainSecretStoreTest, KeepsSecretsInTheSecretService) {
    if (!std::getenv("TAVLIO_KEYCHAIN_TEST"))
        GTEST_SKIP() << "needs a Secret Service: ctest runs this test as keychain_secret_store inside "
                        "dbus-run-session with gnome-keyring-daemon";
    KeychainSecretStore store(QStringLiteral("app.tavlio.desktop.tests"));
    expectStoreBehaviour(store, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A second store of the same service reads what the first wrote: it is the keychain's.
    const QString key = QStringLiteral("shared.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(store.write(key, QStringLiteral("kept")));
    KeychainSecretStore again(QStringLiteral("app.tavlio.desktop.tests"));
    EXPECT_EQ(await(again.read(key)), QStringLiteral("kept"));
    await(again.remove(key));
}

}  // namespace

}  // namespace secret_store_tests
