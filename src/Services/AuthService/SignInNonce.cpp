/*
 * Supplies the sign-in nonce and its lowercase hex SHA-256: the Apple flow shows Apple only the
 * hash and keeps the raw text for the identity step.
 */
#include <QCryptographicHash>
#include <QRandomGenerator>

#include "Services/AuthService/AuthService.hpp"

std::string AuthService::sha256(std::string_view text) {
    const QByteArray digest = QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                                       QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

std::string AuthService::randomNonceString(int length) {
    static_assert(nonceAlphabet.size() == 64, "each pick takes six bits");
    std::string nonce;
    // A negative length would become a huge size in the cast, so it counts as zero.
    nonce.reserve(static_cast<std::size_t>(std::max(length, 0)));
    // The system generator is a cryptographically secure source; 64 symbols make every pick
    // uniform without rejection.
    for (int i = 0; i < length; ++i) nonce.push_back(nonceAlphabet[QRandomGenerator::system()->bounded(64u)]);
    return nonce;
}
