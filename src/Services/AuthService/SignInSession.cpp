/*
 * Holds the process's one session pointer, null until install; a later install replaces it without
 * deleting anything.
 */
#include "Services/AuthService/SignInSession.hpp"

namespace {
SignInSession*& registered() {
    static SignInSession* session = nullptr;
    return session;
}
}  // namespace

SignInSession* SignInSession::installed() { return registered(); }
void SignInSession::install(SignInSession* session) { registered() = session; }
