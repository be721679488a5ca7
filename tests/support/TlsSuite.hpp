#pragma once

// A suite of tests over TLS: one test authority for the whole suite (openssl makes it, which
// takes a while), and, once a test asks, the process's default TLS configuration trusting it until
// the test ends, so that every client made meanwhile trusts the doubles' "trusted" certificate.

#include <gtest/gtest.h>

#include <QSslConfiguration>

#include "support/TestAuthority.hpp"

namespace testing_support {

template <typename Base = ::testing::Test>
class TlsSuite : public Base {
protected:
    static void SetUpTestSuite() { authority = new TestAuthority; }
    static void TearDownTestSuite() {
        delete authority;
        authority = nullptr;
    }

    void trustTheAuthority() {
        QSslConfiguration trusting = platformTrust;
        trusting.addCaCertificate(authority->authority());
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(platformTrust); }

    static inline TestAuthority* authority = nullptr;
    const QSslConfiguration platformTrust = QSslConfiguration::defaultConfiguration();
};

}  // namespace testing_support
