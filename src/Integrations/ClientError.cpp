#include "Integrations/ClientError.hpp"

QUrl ClientError::withoutSecrets(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}
