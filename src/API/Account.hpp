#pragma once

// Account-level endpoints: the account snapshot and the account's deletion, the public
// onboarding catalogue, an administrator's impersonation of another account and the
// account-level profile-picture upload URL.

#include <QByteArray>
#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Account/AccountData.hpp"
#include "Models/Onboarding/Onboarding.hpp"
#include "Models/Users/Language.hpp"
#include "Models/Users/UserRequests.hpp"

namespace API::Account {

// The signed-in account's snapshot ("GET /account"). Every failure passes unchanged: the
// client's BackendError, a transport error, the snapshot's decoding error.
QCoro::Task<AccountData> fetch();
// Deletes the signed-in account ("DELETE /account"); any 2xx answer is success, its body unread.
QCoro::Task<void> deleteAccount();

// The catalogue for a language ("locale" = its short code); public, so it is sent without a
// token when nobody is signed in.
QCoro::Task<Onboarding> onboarding(Language language);

// The access token of the impersonated account. Sent with the signed-in user's token when there
// is one, and without otherwise. The token is a secret: it is registered with the console, so
// no line ever prints it, and it is returned, never kept.
QCoro::Task<QString> impersonate(QString userId);
QCoro::Task<ProfilePictureUploadUrls> requestProfilePictureUploadUrl();

// The token in an impersonation answer: the JSON record's access token when the answer is a JSON
// object, else the whole text trimmed of surrounding whitespace. Fails with BackendError "Invalid
// token format" for bytes that are not UTF-8, and for a token holding a line break (it would
// split the header it is later sent in).
QString accessToken(const QByteArray& answer);

}  // namespace API::Account
