// What the rest of the system sees of a failed sign-in: the analytics event, the crash report
// with its tags and extras, the console line, the sign-in screen's message and the offer of
// the Google sign-in.

#include <algorithm>

#include <QByteArray>

#include "Codec/Codec.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Localization.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Services/AuthService/IdentityAuth.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Tracking/TrackTemplate.hpp"

namespace {

// The user-information keys of a platform error that have fields of their own here.
constexpr const char* kKnownKeys[] = {"NSLocalizedDescription", "NSLocalizedFailureReason",
                                      "NSLocalizedRecoverySuggestion", "NSErrorFailingURLKey", "NSUnderlyingError"};

// Compares the text of the whole key, case included. reportAuthError uses it to keep these keys
// out of its "user_info_extra" listing.
bool isKnownKey(const std::string& key) {
    return std::any_of(std::begin(kKnownKeys), std::end(kKnownKeys), [&](const char* known) { return key == known; });
}

// Entries as "key=value" lines, sorted, joined with line feeds.
std::string lines(std::vector<std::string> entries) {
    // Sorting makes the text independent of the order the entries were collected in, so equal user
    // information gives equal text: {"b=2", "a=1"} becomes a=1, a line feed, b=2.
    std::sort(entries.begin(), entries.end());
    std::string text;
    for (const auto& entry : entries) {
        if (!text.empty()) text += '\n';
        text += entry;
    }
    return text;
}

// The pointer form of the cast gives null for a foreign exception instead of throwing. The result
// points into the caller's exception and must not outlive it.
const Error* asError(const std::exception& error) { return dynamic_cast<const Error*>(&error); }
// A foreign exception gets a fixed domain, so reports can still be grouped by it.
std::string domainOf(const std::exception& error) {
    const Error* own = asError(error);
    return own ? own->domain() : "std::exception";
}
// Zero stands for a foreign exception, but an Error may carry zero as well; only the domain from
// domainOf tells the two apart.
long codeOf(const std::exception& error) {
    const Error* own = asError(error);
    return own ? own->code() : 0;
}
std::string descriptionOf(const std::exception& error) {
    const Error* own = asError(error);
    return own ? own->description() : error.what();
}

}  // namespace

std::string AuthService::localized(const char* text) {
    return Localization::localizedString(text, "Localizable", text);
}

// The properties are taken by value, so adding the provider leaves the caller's set alone. A
// "provider" entry already in it is overwritten by the argument.
void AuthService::trackSignIn(const char* provider, const std::string& action, TrackProperties properties) {
    properties.insert_or_assign("provider", JSONValue(provider));
    Track::shared().track(Track::TrackObject::account, action, properties);
}

SignInOutcome AuthService::canceled(const char* provider, const std::shared_ptr<Attempt>& attempt) {
    // A missing attempt counts as not announced, so the event is sent; an attempt already marked
    // as announced ends without it. The flag is read before endAttempt gets the attempt.
    if (!attempt || !attempt->announced) trackSignIn(provider, "sign_in_canceled");
    endAttempt(attempt);
    return SignInOutcome{SignInOutcome::Result::canceled};
}

// Nothing means the sign-in may go on, which is also the answer when there is no identity client
// at all. An outcome means the caller should stop and return it.
std::optional<SignInOutcome> AuthService::withoutIdentityService() const {
    // The browser's round trip could only end at a service that cannot be asked: nothing is
    // opened, and the person is told why.
    if (!identity_ || identity_->isConfigured()) return std::nullopt;
    Console::print("Signing in needs the identity service (TAVLIO_IDENTITY_API_KEY and its endpoints); this "
                   "build has none");
    // This outcome leaves no analytics event and no crash report, only the console line.
    return SignInOutcome{SignInOutcome::Result::failed, localized(noIdentityServiceMessage)};
}

// The reason goes into the event, the report's title and a tag, while the message goes only to the
// report's detail and the console. The person sees a general text instead of either. The attempt
// is not ended here, unlike in the two Apple handlers below.
SignInOutcome AuthService::failAppleSignIn(const std::string& reason, const std::string& message) {
    trackSignIn("apple", "sign_in_error", {{"source", JSONValue("apple_auth")}, {"reason", JSONValue(reason)}});
    // Previews skip only the crash report; the event, the Google offer and the console line still
    // happen.
    if (!isPreviews()) {
        CrashReporting::shared().captureMessage("Apple sign-in failed: " + reason, [&](CrashScope& scope) {
            scope.setLevel(CrashLevel::error);
            // The scope's setters take the value first and the key second: this sets the tag
            // auth_provider to apple.
            scope.setTag("apple", "auth_provider");
            scope.setTag("apple_auth", "auth_source");
            scope.setTag(reason, "auth_failure_reason");
            scope.setExtra(JSONValue(message), "detail");
        });
    }
    setShowGoogleSignIn(true);
    Console::print(message);
    return SignInOutcome{SignInOutcome::Result::failed, localized("Error signing in with Apple")};
}

// Handles a failure at the identity service's stage, which the source label sets apart from
// Apple's own "apple_auth" stage. The event carries just the description; code, domain and nested
// causes go to the crash report.
SignInOutcome AuthService::failAppleIdentityStep(const std::exception& error) {
    const std::string description = descriptionOf(error);
    trackSignIn("apple", "sign_in_error",
                {{"source", JSONValue(identityStageLabel)}, {"error", JSONValue(description)}});
    if (!isPreviews()) {
        CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
            scope.setTag("apple", "auth_provider");
            scope.setTag(identityStageLabel, "auth_source");
            scope.setTag(std::to_string(codeOf(error)), "ns_code");
            scope.setTag(domainOf(error), "ns_domain");
            // Adds the reason, suggestion, address and underlying error, as far as the exception
            // has them, to the tags set above.
            reportAuthError(scope, error);
        });
    }
    setShowGoogleSignIn(true);
    Console::print("Identity sign-in failed: " + description);
    endAttempt(attempt_);
    return SignInOutcome{SignInOutcome::Result::failed, localized("Error signing in with Apple")};
}

SignInOutcome AuthService::handleAppleAuthorizationError(const std::exception& error) {
    // Ended before the branch below, so that a cancellation and a real failure both close the
    // attempt.
    endAttempt(attempt_);
    // Both parts must match, because a code has a meaning only within its domain. A cancellation
    // returns here, without a crash report and without offering the Google sign-in.
    if (domainOf(error) == AppleAuthorizationError::errorDomain && codeOf(error) == AppleAuthorizationError::canceled) {
        trackSignIn("apple", "sign_in_canceled");
        Console::print("User canceled Apple Sign In");
        return SignInOutcome{SignInOutcome::Result::canceled};
    }
    TrackProperties properties{{"source", JSONValue("apple_auth")},
                               {"error", JSONValue(descriptionOf(error))},
                               {"error_code", JSONValue(static_cast<long long>(codeOf(error)))},
                               {"error_domain", JSONValue(domainOf(error))}};
    const auto* client = dynamic_cast<const ClientError*>(&error);
    // The three underlying properties are added together or not at all, so their absence in an
    // event means the error had no recorded cause.
    if (client && client->underlying) {
        properties.insert_or_assign("underlying_error", JSONValue(client->underlying->description()));
        properties.insert_or_assign("underlying_code", JSONValue(static_cast<long long>(client->underlying->code())));
        properties.insert_or_assign("underlying_domain", JSONValue(client->underlying->domain()));
    }
    trackSignIn("apple", "sign_in_error", std::move(properties));
    if (!isPreviews()) {
        CrashReporting::shared().captureError(error, [&](CrashScope& scope) {
            scope.setTag("apple", "auth_provider");
            scope.setTag("apple_auth", "auth_source");
            scope.setTag(std::to_string(codeOf(error)), "ns_code");
            scope.setTag(domainOf(error), "ns_domain");
            reportAuthError(scope, error);
        });
    }
    setShowGoogleSignIn(true);
    // The user information in its standard form: [key: value, ...].
    std::vector<std::string> entries;
    if (const Error* own = asError(error))
        for (const auto& [key, value] : own->userInfo()) entries.push_back("\"" + key + "\": " + value);
    // Sorted for a stable console line, whatever order the user information is iterated in.
    std::sort(entries.begin(), entries.end());
    std::string info = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) info += (i ? ", " : "") + entries[i];
    // An empty set prints as [:], while two entries print as ["a": 1, "b": 2], with the keys
    // quoted and the values as they are.
    info += entries.empty() ? ":]" : "]";
    Console::print("Apple Sign In error — code: " + std::to_string(codeOf(error)) + ", domain: " + domainOf(error) +
                   ", info: " + info);
    return SignInOutcome{SignInOutcome::Result::failed, localized("Error signing in with Apple")};
}

// Meant for a sign-in that worked: the outcome keeps its result and only gains a notice. Nothing
// happens when there is no identity client or the sign-in is remembered.
void AuthService::noteIfNotRemembered(const char* provider, SignInOutcome& outcome) {
    if (!identity_ || identity_->isRemembered()) return;
    // isRemembered is false exactly when a cause is stored, so the empty fallback only keeps this
    // expression total.
    const Error cause = identity_->unrememberedBecause().value_or(Error("", 0, ""));
    if (!isPreviews()) {
        CrashReporting::shared().captureMessage("Sign-in kept in memory: no keychain", [&](CrashScope& scope) {
            // A warning and not an error, since the person is signed in and merely has to do it
            // again after the next launch.
            scope.setLevel(CrashLevel::warning);
            scope.setTag(provider, "auth_provider");
            scope.setTag(identityStageLabel, "auth_source");
            scope.setTag("keychain_unreachable", "auth_failure_reason");
            scope.setTag(cause.domain() + ":" + std::to_string(cause.code()), "secret_store_error");
            scope.setExtra(JSONValue(cause.description()), "detail");
        });
    }
    // Set outside the preview check, so the person is told even where no report is sent.
    outcome.notice = localized(notRememberedNotice);
}

// Only adds to the given scope; sending the report is left to the caller. An exception that is
// neither an Error nor a ClientError adds nothing, and each detail that is absent leaves its key
// unset.
void AuthService::reportAuthError(CrashScope& scope, const std::exception& error) {
    const Error* own = asError(error);
    const auto* client = dynamic_cast<const ClientError*>(&error);
    // Looks up a text in the error's user information; a foreign exception and a missing key both
    // give nothing.
    auto userInfo = [&](const char* key) -> std::optional<std::string> {
        if (!own) return std::nullopt;
        const auto found = own->userInfo().find(key);
        if (found == own->userInfo().end()) return std::nullopt;
        return found->second;
    };
    // The typed field of a ClientError wins, and the user information is asked only when that
    // field is empty. The recovery suggestion below follows the same order.
    const auto failureReason =
        client && client->failureReason ? client->failureReason : userInfo("NSLocalizedFailureReason");
    if (failureReason) scope.setExtra(JSONValue(*failureReason), "error_failure_reason");
    const auto recovery =
        client && client->recoverySuggestion ? client->recoverySuggestion : userInfo("NSLocalizedRecoverySuggestion");
    if (recovery) scope.setExtra(JSONValue(*recovery), "error_recovery_suggestion");
    // Only an address counts; a text under that key is not one.
    if (client && client->failingUrl)
        scope.setExtra(JSONValue(client->failingUrl->toString(QUrl::FullyEncoded).toStdString()), "failing_url");

    if (client && client->underlying) {
        const Error& underlying = *client->underlying;
        scope.setTag(underlying.domain(), "underlying_domain");
        scope.setTag(std::to_string(underlying.code()), "underlying_code");
        // Joins domain and code into one value, so a single tag identifies the cause: domain X
        // with code 7 gives X:7.
        scope.setTag(underlying.domain() + ":" + std::to_string(underlying.code()), "apple_unknown_subreason");
        scope.setExtra(JSONValue(underlying.description()), "underlying_description");
        // One level only: a deeper error shows as its description.
        std::vector<std::string> entries;
        // The underlying error's entries are all listed, known keys included, because this extra
        // is the only place they are shown.
        for (const auto& [key, value] : underlying.userInfo()) entries.push_back(key + "=" + value);
        if (const auto* deeper = dynamic_cast<const ClientError*>(&underlying); deeper && deeper->underlying)
            entries.push_back(std::string("NSUnderlyingError=") + deeper->underlying->description());
        if (!entries.empty()) scope.setExtra(JSONValue(lines(std::move(entries))), "underlying_user_info");
    }

    if (own) {
        std::vector<std::string> extra;
        // The filter goes by the key alone, so a failing address present only as text stays out of
        // this list too.
        for (const auto& [key, value] : own->userInfo())
            if (!isKnownKey(key)) extra.push_back(key + "=" + value);
        if (!extra.empty()) scope.setExtra(JSONValue(lines(std::move(extra))), "user_info_extra");
    }
}

// Reads the "aud" claim from the token's payload. The signature is not looked at, so the result is
// what the token states and no proof of it. Whatever cannot be read gives nothing instead of an
// exception from decoding or parsing.
std::optional<std::string> AuthService::jwtAudience(std::string_view token) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The bound includes the token's end, so an empty token or one ending in a dot still gets a
    // last pass, which finds no further dot and leaves the loop.
    while (start <= token.size()) {
        const std::size_t dot = token.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? token.size() : dot;
        // Empty pieces are dropped: "a..b" gives a and b, so the payload is the second piece that
        // is not empty.
        if (end > start) pieces.push_back(token.substr(start, end - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Header and payload are enough; a token without a signature piece is still read.
    if (pieces.size() < 2) return std::nullopt;
    std::string payload(pieces[1]);
    // Tokens use the URL alphabet of Base64, while the decoder below is asked for the standard
    // one, so - and _ are turned into + and / first.
    std::replace(payload.begin(), payload.end(), '-', '+');
    std::replace(payload.begin(), payload.end(), '_', '/');
    // Tokens omit the padding: 10 characters get two = signs and 11 get one. A remainder of one
    // gets three, which is no valid Base64, and the strict decoding then refuses it.
    if (payload.size() % 4 != 0) payload.append(4 - payload.size() % 4, '=');
    // With the abort option a stray character makes decoding fail; without it Qt would skip the
    // character and return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(payload), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    try {
        const QByteArray& bytes = *decoded;
        const JSONValue claims =
            codec::parseJSON(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!claims.isObject()) return std::nullopt;
        const JSONValue* audience = claims.find("aud");
        // The claim may also be a list of audiences in a valid token; that form gives nothing
        // here.
        if (!audience || !audience->isString()) return std::nullopt;
        return audience->asString();
    } catch (const std::exception&) {
        // Text that is not JSON ends here and is answered like any other unreadable token.
        return std::nullopt;
    }
}
