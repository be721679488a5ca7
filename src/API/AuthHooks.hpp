#pragma once

// What the service client needs of the authentication service and the session store. Those
// services implement these interfaces and register themselves; until then a request has no
// token and a 404 on "/users" signs nothing out.

#include <optional>

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

class IdTokenSource {
public:
    virtual ~IdTokenSource() = default;
    // The signed-in user's ID token, without forcing a refresh; nothing when nobody is signed
    // in. A failure is treated by the client like no token.
    virtual QCoro::Task<std::optional<QString>> getIdToken() = 0;
};

class AuthFailureSignOut {
public:
    virtual ~AuthFailureSignOut() = default;
    // Signs the session out after the service disowned the account; never fails.
    virtual QCoro::Task<void> signOutOnAuthFailure(QString reason) = 0;
};
