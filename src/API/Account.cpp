/*
 * Builds the account requests and hands them to APIClient, returning the client's task directly in
 * every case but one. impersonate awaits the raw answer and passes it through accessToken. That
 * function extracts the token, checks it and registers it as a secret before the caller receives
 * it.
 */
#include "API/Account.hpp"

#include <QStringDecoder>

#include "API/APIClient.hpp"
#include "Codec/Codec.hpp"
#include "Foundation/Console.hpp"

QString API::Account::accessToken(const QByteArray& answer) {
    // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of waiting for
    // a next chunk.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode is lazy: converting to QString is what runs it, so with `auto` here hasError would be
    // asked too early.
    const QString text = utf8.decode(answer);
    if (utf8.hasError()) throw BackendError("Invalid token format");
    QString token;
    if (codec::jsonContainer(std::string_view(answer.constData(), static_cast<std::size_t>(answer.size()))))
        token = QString::fromStdString(codec::decode<ImpersonateAccountResponse>(answer.toStdString()).accessToken);
    else token = text.trimmed();
    // Covers both branches, but only plain text was trimmed: "abc\n" as plain text passes as
    // "abc", while the same value inside a JSON record is refused.
    if (token.contains('\r') || token.contains('\n'))
        throw BackendError("Invalid token format: the token holds a line break");
    Console::registerSecret("impersonation_access_token", token.toStdString());
    return token;
}

QCoro::Task<Onboarding> API::Account::onboarding(Language language) {
    return APIClient::fetch<Onboarding>(
        {.path = "/public/onboarding", .query = {{"locale", QString::fromStdString(language.code())}}});
}

QCoro::Task<QString> API::Account::impersonate(QString userId) {
    APIClient::Request request{.method = HTTPMethod::POST,
                               .path = "/account/impersonate",
                               .body = APIClient::body(ImpersonateAccountPayload{userId.toStdString()})};
    // Asks for bytes rather than a decoded record, because the answer may be plain text.
    const QByteArray answer = co_await APIClient::request(std::move(request));
    co_return accessToken(answer);
}

QCoro::Task<ProfilePictureUploadUrls> API::Account::requestProfilePictureUploadUrl() {
    return APIClient::fetch<ProfilePictureUploadUrls>(
        {.method = HTTPMethod::POST, .path = "/account/profile-picture/request-upload-url"});
}

QCoro::Task<AccountData> API::Account::fetch() {
    return APIClient::fetchDecodedAside<AccountData>({.path = "/account"});
}

QCoro::Task<void> API::Account::deleteAccount() {
    return APIClient::send({.method = HTTPMethod::DELETE, .path = "/account"});
}
