#pragma once

// Sign-ins on a machine where no browser can show the page: each attempt waits until the test
// releases it, and the test says when its page found no browser, as the system browser says.

#include <functional>

#include <QUrl>
#include <qcoro6/qcoro/qcorosignal.h>

#include "Mac/Session/MacSessionStore.hpp"

struct BrowserlessSignIn {
    // Its state change releases the waiting sign-ins, which then end as cancelled.
    MacSessionStore gate{SessionStoreEnvironment{}};
    // Tells the store that no browser could show page.
    std::function<void(const QUrl&)> unopened;

    // environment, its sign-ins and unopened pages taken over.
    SessionStoreEnvironment over(SessionStoreEnvironment environment) {
        environment.signIn = [this](SignInProvider) -> QCoro::Task<SignInOutcome> {
            co_await qCoro(&gate, &MacSessionStore::stateChanged);
            co_return SignInOutcome{SignInOutcome::Result::canceled};
        };
        environment.watchUnopenedPages = [this](QObject*, std::function<void(const QUrl&)> callback) {
            unopened = std::move(callback);
            return QMetaObject::Connection();
        };
        return environment;
    }
    // Ends the sign-ins still waiting, late: their answers must change nothing.
    void release() { gate.setState(MacSessionStore::SessionState::SignedOut); }
};
