/*
 * Plays the sign-in pages of Apple and Google and the identity service that turns their tokens
 * into sessions, on routes added to a ServiceDouble. The authorize and token handlers check
 * requests and remember the codes and tokens they issue. signInWithIdp() accepts id tokens
 * remembered that way, finds or makes the account and returns a session, whose id token update()
 * asks for and whose refresh token refresh() asks for. Settings such as appleAnswer and
 * signInRefusal steer the answers, and lists such as signIns record requests. After keepStateIn(),
 * accounts and session tokens are also kept in a file.
 */
#include "service/IdentityDouble.hpp"

#include <algorithm>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSaveFile>
#include <QUrlQuery>

namespace {

// Without padding, as JSON Web Tokens and the S256 challenge of PKCE both want. googleToken()
// compares the result with the challenge as text, so one trailing = would make it fail.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Gives 64 lowercase hex digits, the length appleAuthorize() demands of a nonce.
QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString htmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

qint64 now() { return QDateTime::currentSecsSinceEpoch(); }

ServiceDouble::Response redirect(const QUrl& location) {
    ServiceDouble::Response response = ServiceDouble::Response::empty(302);
    response.withHeader("Location", location.toString(QUrl::FullyEncoded).toUtf8());
    return response;
}

ServiceDouble::Response badRequest(const QString& why) {
    return ServiceDouble::Response::bytes(why.toUtf8(), "text/plain; charset=utf-8", 400);
}

QString queryItem(const ServiceDouble::Request& request, const char* name) {
    return request.queryItem(QString::fromLatin1(name));
}

// Encodes name and value in full, because a plus sign left bare in a query is read as a space by
// form decoders. toPercentEncoding() turns / into %2F and + into %2B, and StrictMode takes the
// text as already encoded. Any query the URL had is replaced.
QUrl withQuery(QUrl url, const QList<QPair<QString, QString>>& items) {
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) query.append('&');
        query.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
    }
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

}  // namespace

// Decodes a form body into a map. For a name given twice the first value stays, since emplace()
// does not overwrite, and an item with no equals sign gets an empty value.
std::map<QString, QString> formFields(const QByteArray& body) {
    std::map<QString, QString> fields;
    for (const QByteArray& item : body.split('&')) {
        if (item.isEmpty()) continue;
        const auto equals = item.indexOf('=');
        QByteArray name = equals < 0 ? item : item.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        // Plus signs become spaces before the percent codes are decoded. The other order would
        // also turn an encoded plus into a space: a%2Bb+c has to give a+b c.
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.emplace(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
    }
    return fields;
}

// Builds the three dot-separated parts of a JSON Web Token, with a numbered filler where the
// signature goes. The number makes tokens with equal claims differ within a run, which matters
// because the maps here use the token as key.
QString IdentityDouble::makeToken(const QJsonObject& claims) {
    static int serial = 0;
    const QByteArray header = base64Url(R"({"alg":"none","typ":"JWT"})");
    const QByteArray payload = base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature = base64Url(QByteArray::number(++serial) + "-unsigned");
    return QString::fromLatin1(header + '.' + payload + '.' + signature);
}

// The handlers keep a pointer to this object, so it has to stay at its address for as long as the
// service may call them.
IdentityDouble::IdentityDouble(ServiceDouble& service, QString apiKey) : service_(service), apiKey_(std::move(apiKey)) {
    service_.setHandler("GET", "/apple/auth/authorize", [this](const auto& r) { return appleAuthorize(r); });
    service_.setHandler("POST", "/auth/apple/callback", [this](const auto& r) { return appleCallback(r); });
    service_.setHandler("GET", "/google/o/oauth2/auth", [this](const auto& r) { return googleAuthorize(r); });
    service_.setHandler("POST", "/google/token", [this](const auto& r) { return googleToken(r); });
    service_.setHandler("POST", "/identity/v1/accounts:signInWithIdp",
                        [this](const auto& r) { return signInWithIdp(r); });
    service_.setHandler("POST", "/identity/v1/accounts:update", [this](const auto& r) { return update(r); });
    service_.setHandler("POST", "/identity/v1/token", [this](const auto& r) { return refresh(r); });
}

// Marks the refresh tokens known now; ones issued later still work. saveState() writes no marks,
// so they last as long as this object.
void IdentityDouble::expireRefreshTokens() {
    for (const auto& [token, uid] : refreshTokens_) expiredRefreshTokens_.insert(token);
}

// A token stops being valid in the second it expires: one issued at 1000 with a lifetime of 60 is
// good up to 1059 and refused at 1060.
bool IdentityDouble::isValidIdToken(const QString& token) const {
    const auto found = idTokens_.find(token);
    return found != idTokens_.end() && found->second.expiresAt > now();
}

ServiceDouble::Response IdentityDouble::refusal(const QString& message, int status) {
    const QJsonObject error{{"code", status}, {"message", message}, {"status", "INVALID_ARGUMENT"}};
    return ServiceDouble::Response::json(QJsonDocument(QJsonObject{{"error", error}}), status);
}

bool IdentityDouble::hasKey(const ServiceDouble::Request& request) const {
    return queryItem(request, "key") == apiKey_;
}

// ---------------------------------------------------------------------------------------------
// Sign in with Apple.

ServiceDouble::Response IdentityDouble::appleAuthorize(const ServiceDouble::Request& request) {
    // Recorded before the checks, so a refused request is on the list too.
    appleAuthorizations.push_back({request.queryItems});
    const QString redirectUri = queryItem(request, "redirect_uri");
    const QString state = queryItem(request, "state");
    const QString nonce = queryItem(request, "nonce");
    // The nonce has to be 64 characters, the size of a SHA-256 in hex: this request carries the
    // hash, and the raw nonce comes later at signInWithIdp().
    if (queryItem(request, "client_id").isEmpty() || redirectUri.isEmpty() || state.isEmpty() ||
        queryItem(request, "response_type") != "code id_token" || queryItem(request, "scope") != "name email" ||
        queryItem(request, "response_mode") != "form_post" || nonce.size() != 64)
        return badRequest(QStringLiteral("invalid_request"));

    // A state set in appleAnswer replaces the one sent, which lets a test answer with a state that
    // does not match.
    QList<QPair<QString, QString>> fields{{"state", appleAnswer.state.value_or(state)}};
    if (appleAnswer.error) {
        fields.append({"error", *appleAnswer.error});
    } else {
        fields.append({"code", QStringLiteral("c%1.apple-code").arg(++counter_)});
        if (appleAnswer.sendIdToken)
            fields.append({"id_token", issueAppleIdToken(queryItem(request, "client_id"), nonce)});
        if (appleAnswer.sendUser) {
            QJsonObject name;
            if (applePerson.givenName) name["firstName"] = QString::fromStdString(*applePerson.givenName);
            if (applePerson.familyName) name["lastName"] = QString::fromStdString(*applePerson.familyName);
            const QString user = appleAnswer.userJson.value_or(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"name", name}, {"email", QString::fromStdString(applePerson.email)}})
                    .toJson(QJsonDocument::Compact)));
            fields.append({"user", user});
        }
    }
    // What response_mode=form_post answers: a page that posts the fields to the redirect URI.
    QString page = "<!DOCTYPE html><html><body onload=\"document.forms[0].submit()\"><form method=\"post\" action=\"" +
                   htmlEscaped(redirectUri) + "\">";
    // The user field is normally JSON full of double quotes, and unescaped the first of them would
    // end the value attribute.
    for (const auto& [name, value] : fields)
        page += "<input type=\"hidden\" name=\"" + htmlEscaped(name) + "\" value=\"" + htmlEscaped(value) + "\"/>";
    page += "</form></body></html>";
    return ServiceDouble::Response::bytes(page.toUtf8(), "text/html; charset=utf-8");
}

// Takes a posted form, such as the page from appleAuthorize() sends, and passes it on as a
// redirect to the application's own URL scheme. Of the four fields named here those present are
// forwarded, in this order; the code is left out.
ServiceDouble::Response IdentityDouble::appleCallback(const ServiceDouble::Request& request) {
    const auto fields = formFields(request.body);
    QList<QPair<QString, QString>> items;
    for (const char* name : {"state", "id_token", "user", "error"}) {
        const auto found = fields.find(QString::fromLatin1(name));
        if (found != fields.end()) items.append({found->first, found->second});
    }
    return redirect(withQuery(QUrl(QStringLiteral("tavlio://auth/apple/callback")), items));
}

// ---------------------------------------------------------------------------------------------
// Google.

ServiceDouble::Response IdentityDouble::googleAuthorize(const ServiceDouble::Request& request) {
    const QUrl redirectUri(queryItem(request, "redirect_uri"), QUrl::StrictMode);
    const QString state = queryItem(request, "state");
    const QString challenge = queryItem(request, "code_challenge");
    // Accepts the flow of an installed application: a plain http redirect to the loopback address
    // with a port written out, as port() is -1 without one, and an S256 challenge.
    if (queryItem(request, "client_id") != googleClientId || queryItem(request, "response_type") != "code" ||
        redirectUri.scheme() != "http" || redirectUri.host() != "127.0.0.1" || redirectUri.port() <= 0 ||
        challenge.isEmpty() || queryItem(request, "code_challenge_method") != "S256" ||
        !queryItem(request, "scope").split(' ').contains("openid") || state.isEmpty())
        return badRequest(QStringLiteral("invalid_request"));
    if (googleAnswer.error) return redirect(withQuery(redirectUri, {{"error", *googleAnswer.error}, {"state", state}}));
    // Real codes carry "/" and "+": each must survive the way back to the token endpoint.
    const int serial = ++counter_;
    // A serial of 3 gives 4/0Ab+c3/dEf+21. withQuery() sends it percent-encoded, and the client
    // has to encode it again in the form it posts, or formFields() would read the pluses as
    // spaces.
    const QString code = QStringLiteral("4/0Ab+c%1/dEf+%2").arg(serial).arg(serial * 7);
    googleCodes_[code] = {challenge, redirectUri.toString(), false};
    return redirect(withQuery(redirectUri, {{"code", code}, {"state", state}}));
}

ServiceDouble::Response IdentityDouble::googleToken(const ServiceDouble::Request& request) {
    const auto fields = formFields(request.body);
    auto field = [&](const char* name) {
        const auto found = fields.find(QString::fromLatin1(name));
        return found == fields.end() ? QString() : found->second;
    };
    GoogleExchange exchange{field("code"), field("code_verifier"), false};
    // Records the attempt as not accepted before refusing it, so googleExchanges gets one entry
    // per request, whatever the outcome.
    auto invalid = [&](const char* description) {
        googleExchanges.push_back(exchange);
        return ServiceDouble::Response::json(
            QJsonDocument(QJsonObject{{"error", "invalid_grant"}, {"error_description", description}}), 400);
    };
    const auto pending = googleCodes_.find(exchange.code);
    if (field("grant_type") != "authorization_code" || field("client_id") != googleClientId)
        return invalid("Bad request.");
    if (googleAnswer.refuseExchange) return invalid("Token has been expired or revoked.");
    if (pending == googleCodes_.end() || pending->second.used) return invalid("Malformed auth code.");
    if (field("redirect_uri") != pending->second.redirectUri) return invalid("Bad redirect_uri.");
    // PKCE: the challenge is the unpadded base64url form of the verifier's SHA-256, so whoever
    // redeems the code must hold the verifier behind the challenge sent at the start.
    const QString challenge = QString::fromLatin1(
        base64Url(QCryptographicHash::hash(exchange.verifier.toLatin1(), QCryptographicHash::Sha256)));
    if (exchange.verifier.isEmpty() || challenge != pending->second.challenge) return invalid("Invalid code verifier.");
    // Set after the last check, so a code survives a failed attempt but works for one successful
    // exchange.
    pending->second.used = true;
    exchange.accepted = true;
    googleExchanges.push_back(exchange);

    const QString accessToken = QStringLiteral("ya29.access-%1").arg(++counter_);
    QJsonObject answer{{"access_token", accessToken},
                       {"expires_in", 3599},
                       {"scope", "openid email profile"},
                       {"token_type", "Bearer"}};
    if (googleAnswer.sendIdToken) answer["id_token"] = issueGoogleIdToken(accessToken);
    return ServiceDouble::Response::json(QJsonDocument(answer));
}

QString IdentityDouble::issueAppleIdToken(const QString& clientId, const QString& nonceHash) {
    const QString token = makeToken({{"iss", "https://appleid.apple.com"},
                                     {"aud", clientId},
                                     {"sub", QString::fromStdString(applePerson.subject)},
                                     {"email", QString::fromStdString(applePerson.email)},
                                     {"nonce", nonceHash},
                                     {"exp", now() + 600}});
    // signInWithIdp() later compares this hash with the hash of the raw nonce, and refuses a token
    // missing from the map.
    appleTokens_[token] = nonceHash;
    return token;
}

// Ties the id token to the access token issued with it, as signInWithIdp() refuses a pair that
// does not belong together. Name claims appear when the person has them.
QString IdentityDouble::issueGoogleIdToken(const QString& accessToken) {
    QJsonObject claims{{"iss", "https://accounts.google.com"},
                       {"aud", googleClientId},
                       {"sub", QString::fromStdString(googlePerson.subject)},
                       {"email", QString::fromStdString(googlePerson.email)},
                       {"exp", now() + 3600}};
    if (googlePerson.givenName) claims["given_name"] = QString::fromStdString(*googlePerson.givenName);
    if (googlePerson.familyName) claims["family_name"] = QString::fromStdString(*googlePerson.familyName);
    const QString idToken = makeToken(claims);
    googleTokens_[idToken] = accessToken;
    return idToken;
}

// Gives a token without the web page. It takes the raw nonce and hashes it, so the caller passes
// that same raw nonce when signing in.
QString IdentityDouble::appleIdToken(const QString& rawNonce) {
    return issueAppleIdToken(QStringLiteral("app.tavlio.auth"), sha256Hex(rawNonce));
}

IdentityDouble::GoogleTokens IdentityDouble::googleTokens() {
    const QString accessToken = QStringLiteral("ya29.access-%1").arg(++counter_);
    return {issueGoogleIdToken(accessToken), accessToken};
}

// ---------------------------------------------------------------------------------------------
// The identity service.

IdentityDouble::Account& IdentityDouble::accountFor(const std::string& providerId, const Person& person) {
    // Provider and subject form the key, so one email address used with both Apple and Google gets
    // two accounts. An empty uid shows that the entry was just created; a known account keeps its
    // stored email and name, whatever person says now.
    auto& account = accounts_[providerId + ":" + person.subject];
    if (account.uid.empty()) {
        // The new entry is already counted, so numbering starts at 1: a first account with subject
        // 1029384756 gets uid-1-102938.
        account.uid = "uid-" + std::to_string(accounts_.size()) + "-" + person.subject.substr(0, 6);
        account.providerId = providerId;
        account.email = person.email;
        // Google knows the person's name; Apple gives it to the application only.
        if (providerId == "google.com" && person.givenName)
            account.displayName = *person.givenName + (person.familyName ? " " + *person.familyName : "");
    }
    return account;
}

// The counter goes into the claims, and keepStateIn() restores it, so tokens differ between runs
// even though the serial in makeToken() starts over.
QString IdentityDouble::issueIdToken(const Account& account) {
    const qint64 expiresAt = now() + idTokenLifetime;
    const QString token = makeToken({{"iss", "https://identity.double.example"},
                                     {"aud", "tavlio-test"},
                                     {"sub", QString::fromStdString(account.uid)},
                                     {"exp", expiresAt},
                                     {"n", ++counter_}});
    idTokens_[token] = {account.uid, expiresAt};
    issuedIdTokens.push_back(token);
    saveState();
    return token;
}

// Loads the stored state on top of what is held now, then starts saving there. A file that does
// not exist counts as an empty state.
bool IdentityDouble::keepStateIn(QString file) {
    // Cleared first and set again at the end, so after a failed load nothing is saved and the file
    // that could not be read is left as it is.
    stateFile_.clear();
    QFile stored(file);
    if (stored.exists()) {
        if (!stored.open(QIODevice::ReadOnly)) return false;
        const QJsonDocument document = QJsonDocument::fromJson(stored.readAll());
        if (!document.isObject()) return false;
        const QJsonObject state = document.object();
        // Takes the higher count, so a number already used is not handed out again: 12 here and 40
        // in the file go on from 40.
        counter_ = std::max(counter_, state.value("counter").toInt());
        const QJsonObject accounts = state.value("accounts").toObject();
        for (auto it = accounts.begin(); it != accounts.end(); ++it) {
            const QJsonObject fields = it.value().toObject();
            // Filled by position, so the order has to follow the fields of Account.
            Account account{fields.value("uid").toString().toStdString(),
                            fields.value("providerId").toString().toStdString(),
                            fields.value("email").toString().toStdString(), std::nullopt};
            if (fields.value("displayName").isString())
                account.displayName = fields.value("displayName").toString().toStdString();
            if (!account.uid.empty()) accounts_[it.key().toStdString()] = std::move(account);
        }
        const QJsonObject refreshTokens = state.value("refreshTokens").toObject();
        for (auto it = refreshTokens.begin(); it != refreshTokens.end(); ++it)
            refreshTokens_[it.key()] = it.value().toString().toStdString();
        const QJsonObject idTokens = state.value("idTokens").toObject();
        for (auto it = idTokens.begin(); it != idTokens.end(); ++it) {
            const QJsonObject fields = it.value().toObject();
            idTokens_[it.key()] = {fields.value("uid").toString().toStdString(),
                                   fields.value("expiresAt").toInteger()};
        }
    }
    stateFile_ = std::move(file);
    return true;
}

// Writes the whole state anew at each call. Expiry marks, the tokens of Apple and Google and
// pending codes are not part of it, so a sign-in in progress does not carry over to another run.
void IdentityDouble::saveState() const {
    if (stateFile_.isEmpty()) return;
    QJsonObject accounts;
    for (const auto& [key, account] : accounts_) {
        QJsonObject fields{{"uid", QString::fromStdString(account.uid)},
                           {"providerId", QString::fromStdString(account.providerId)},
                           {"email", QString::fromStdString(account.email)}};
        if (account.displayName) fields["displayName"] = QString::fromStdString(*account.displayName);
        accounts[QString::fromStdString(key)] = fields;
    }
    QJsonObject refreshTokens;
    for (const auto& [token, uid] : refreshTokens_) refreshTokens[token] = QString::fromStdString(uid);
    QJsonObject idTokens;  // the live ones only
    for (const auto& [token, issued] : idTokens_)
        if (issued.expiresAt > now())
            idTokens[token] = QJsonObject{{"uid", QString::fromStdString(issued.uid)}, {"expiresAt", issued.expiresAt}};
    const QJsonObject state{
        {"counter", counter_}, {"accounts", accounts}, {"refreshTokens", refreshTokens}, {"idTokens", idTokens}};
    QSaveFile file(stateFile_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(state).toJson());
        file.commit();
    }
}

// Issues the refresh token first and the id token while the answer is built, each taking a number:
// refresh-7-uid-1-102938 goes with an id token numbered 8. issueIdToken() saves again, so the file
// gets both.
QJsonObject IdentityDouble::session(const Account& account) {
    const QString refreshToken =
        QStringLiteral("refresh-%1-%2").arg(++counter_).arg(QString::fromStdString(account.uid));
    refreshTokens_[refreshToken] = account.uid;
    issuedRefreshTokens.push_back(refreshToken);
    saveState();
    QJsonObject answer{{"localId", QString::fromStdString(account.uid)},
                       {"email", QString::fromStdString(account.email)},
                       {"providerId", QString::fromStdString(account.providerId)},
                       {"idToken", issueIdToken(account)},
                       {"refreshToken", refreshToken},
                       {"expiresIn", statedLifetime()}};
    if (account.displayName) answer["displayName"] = QString::fromStdString(*account.displayName);
    return answer;
}

ServiceDouble::Response IdentityDouble::signInWithIdp(const ServiceDouble::Request& request) {
    if (!hasKey(request)) return refusal(QStringLiteral("INVALID_API_KEY"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const auto postBody = formFields(body.value("postBody").toString().toUtf8());
    // The provider's fields arrive as a form inside the JSON. They are recorded after the key
    // check and before the others, so sign-ins refused later show up as well.
    signIns.push_back(postBody);
    if (body.value("requestUri").toString().isEmpty() || !body.value("returnSecureToken").toBool())
        return refusal(QStringLiteral("INVALID_REQUEST_URI"));
    if (signInRefusal) return refusal(*signInRefusal);
    auto field = [&](const char* name) {
        const auto found = postBody.find(QString::fromLatin1(name));
        return found == postBody.end() ? QString() : found->second;
    };
    const QString providerId = field("providerId");
    const QString idToken = field("id_token");
    if (providerId == "apple.com") {
        const auto issued = appleTokens_.find(idToken);
        if (issued == appleTokens_.end()) return refusal(QStringLiteral("INVALID_IDP_RESPONSE : Invalid Idp Response"));
        // The provider saw only the hash; the raw nonce proves the token belongs to this sign-in.
        if (field("nonce").isEmpty() || sha256Hex(field("nonce")) != issued->second)
            return refusal(QStringLiteral("MISSING_OR_INVALID_NONCE : Duplicate credential received."));
        return ServiceDouble::Response::json(QJsonDocument(session(accountFor("apple.com", applePerson))));
    }
    if (providerId == "google.com") {
        const auto issued = googleTokens_.find(idToken);
        if (issued == googleTokens_.end() || issued->second != field("access_token"))
            return refusal(QStringLiteral("INVALID_IDP_RESPONSE : Invalid Idp Response"));
        auto answer = ServiceDouble::Response::json(QJsonDocument(session(accountFor("google.com", googlePerson))));
        // Delays the answer alone: by then the session has been made and its tokens listed. Apple
        // sign-ins and refusals get no delay here.
        answer.delayMs = signInDelayMs;
        return answer;
    }
    return refusal(QStringLiteral("INVALID_PROVIDER_ID : Provider Id is not supported."));
}

ServiceDouble::Response IdentityDouble::update(const ServiceDouble::Request& request) {
    if (!hasKey(request)) return refusal(QStringLiteral("INVALID_API_KEY"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString idToken = body.value("idToken").toString();
    if (!isValidIdToken(idToken)) return refusal(QStringLiteral("INVALID_ID_TOKEN"));
    const QString displayName = body.value("displayName").toString();
    // Recorded once the token has passed and before updateRefusal is looked at, so a refused
    // change is listed though the account keeps its name.
    displayNameUpdates.push_back(displayName);
    if (updateRefusal) return refusal(*updateRefusal);
    const std::string uid = idTokens_.at(idToken).uid;
    // Searched by uid because the map is keyed by provider and subject, which the token's entry
    // does not hold.
    for (auto& [subject, account] : accounts_) {
        if (account.uid != uid) continue;
        account.displayName = displayName.toStdString();
        saveState();
        // The answer brings a new id token but no refresh token, and the old id token goes on
        // working until it expires.
        QJsonObject answer{
            {"localId", QString::fromStdString(uid)},
            {"email", QString::fromStdString(account.email)},
            {"displayName", displayName},
            {"providerUserInfo", QJsonArray{QJsonObject{{"providerId", QString::fromStdString(account.providerId)}}}},
            {"idToken", issueIdToken(account)},
            {"expiresIn", statedLifetime()}};
        return ServiceDouble::Response::json(QJsonDocument(answer));
    }
    return refusal(QStringLiteral("USER_NOT_FOUND"));
}

ServiceDouble::Response IdentityDouble::refresh(const ServiceDouble::Request& request) {
    if (!hasKey(request)) return refusal(QStringLiteral("INVALID_API_KEY"));
    ++refreshCount;
    const auto fields = formFields(request.body);
    const auto grant = fields.find(QStringLiteral("grant_type"));
    const auto token = fields.find(QStringLiteral("refresh_token"));
    if (grant == fields.end() || grant->second != "refresh_token") return refusal(QStringLiteral("INVALID_GRANT_TYPE"));
    if (token == fields.end() || !refreshTokens_.count(token->second))
        return refusal(QStringLiteral("INVALID_REFRESH_TOKEN"));
    // Expired tokens stay in refreshTokens_, so they get a message of their own instead of the one
    // for unknown tokens.
    if (expiredRefreshTokens_.count(token->second)) return refusal(QStringLiteral("TOKEN_EXPIRED"));
    const std::string uid = refreshTokens_.at(token->second);
    for (const auto& [subject, account] : accounts_) {
        if (account.uid != uid) continue;
        const QString idToken = issueIdToken(account);
        // The same token fills access_token and id_token, and the refresh token is handed back
        // unchanged, so it can be used again.
        QJsonObject answer{{"access_token", idToken},    {"expires_in", statedLifetime()},
                           {"token_type", "Bearer"},     {"refresh_token", token->second},
                           {"id_token", idToken},        {"user_id", QString::fromStdString(uid)},
                           {"project_id", "tavlio-test"}};
        return ServiceDouble::Response::json(QJsonDocument(answer));
    }
    // Reached when the token's uid matches no account, which restored state can bring about.
    return refusal(QStringLiteral("USER_NOT_FOUND"));
}
