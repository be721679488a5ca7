/*
 * Cuts an address down to what an error may name, and builds the browser-failure error.
 */
#include "Integrations/ClientError.hpp"

QUrl ClientError::withoutSecrets(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

std::shared_ptr<const Error> ClientError::noBrowser() {
    return std::make_shared<Error>(browserErrorDomain, 1, "No web browser could be opened.");
}
