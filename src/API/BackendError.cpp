/*
 * Sorts HTTP statuses into named cases and builds the errors that carry them. A BackendError takes
 * its numeric code from the classified status and keeps the body only in redacted form, since
 * RedactedBody does its work while the argument is being converted. debugDescription then puts
 * these parts together as text.
 */
#include "API/BackendError.hpp"

#include <QCoreApplication>

#include "Codec/Diagnostics.hpp"

// Starts as `other` holding the status. A named case then clears the payload, because the
// defaulted comparison includes it: 404 becomes notFound with payload 0 and so equals
// make(Case::notFound).
ErrorStatusCode::ErrorStatusCode(int statusCode) : kind_(Case::other), payload_(statusCode) {
    switch (statusCode) {
        case 400: kind_ = Case::badRequest; break;
        case 401: kind_ = Case::unauthorized; break;
        case 403: kind_ = Case::forbidden; break;
        case 404: kind_ = Case::notFound; break;
        case 409: kind_ = Case::conflict; break;
        case 422: kind_ = Case::unprocessableContent; break;
        case 426: kind_ = Case::updateRequired; break;
        case 503: kind_ = Case::serviceUnavailable; break;
        // Leaves before the payload is cleared, so 500 stays `other` with 500.
        default: return;
    }
    payload_ = 0;
}

// Does not classify: other(404) keeps the kind `other` and differs from ErrorStatusCode(404).
ErrorStatusCode ErrorStatusCode::other(int statusCode) { return ErrorStatusCode(Case::other, statusCode); }

std::optional<int> ErrorStatusCode::otherStatusCode() const {
    if (kind_ == Case::other) return payload_;
    return std::nullopt;
}

std::string ErrorStatusCode::caseText() const {
    switch (kind_) {
        case Case::other: return "other(statusCode: " + std::to_string(payload_) + ")";
        case Case::notFound: return "notFound";
        case Case::unauthorized: return "unauthorized";
        case Case::badRequest: return "badRequest";
        case Case::forbidden: return "forbidden";
        case Case::unprocessableContent: return "unprocessableContent";
        case Case::serviceUnavailable: return "serviceUnavailable";
        case Case::updateRequired: return "updateRequired";
        case Case::conflict: return "conflict";
    }
    // Reached only by a value outside the enumeration, as each case above returns.
    return "other";
}

// An absent body stays absent, and only the redacted text is ever stored.
RedactedBody::RedactedBody(std::optional<std::string> text) {
    if (text) text_ = codec::diagnostics::redactedPrettyBody(*text);
}

// The base class's code is the status only for `other`: 500 gives 500, while 404 and no status
// both give 0. Callers must read statusCode to tell those apart.
BackendError::BackendError(std::string localizedDescription, std::optional<std::string> displayMessage_,
                           std::optional<ErrorStatusCode> statusCode_, RedactedBody additionalData_,
                           std::optional<QUrl> url_)
    : Error("BackendError", statusCode_ ? (statusCode_->otherStatusCode().value_or(0)) : 0,
            std::move(localizedDescription)),
      displayMessage(std::move(displayMessage_)),
      statusCode(statusCode_),
      additionalData(std::move(additionalData_)),
      url(std::move(url_)) {}

std::string BackendError::debugDescription() const {
    std::string text = "BackendError(localizedDescription: \"" + localizedDescription() + "\", statusCode: ";
    // A 404 prints as Optional(notFound), a missing status as nil.
    text += statusCode ? "Optional(" + statusCode->caseText() + ")" : "nil";
    if (url) text += ", url: \"" + url->toString(QUrl::FullyEncoded).toStdString() + "\"";
    if (additionalData) text += ", additionalData: " + *additionalData;
    text += ")";
    return text;
}

UsernameError::UsernameError(Case kind, std::string description)
    : Error("UsernameError", kind == Case::taken ? 1 : 0, std::move(description)), kind_(kind) {}

UsernameError UsernameError::validationFailed(std::string message) {
    return UsernameError(Case::validationFailed, std::move(message));
}

// The text is translated at the time of the call and then fixed in the error. The English sentence
// is also the lookup key, so rewording it here loses its translations until they are updated too.
UsernameError UsernameError::taken() {
    return UsernameError(
        Case::taken,
        QCoreApplication::translate("Localizable", "That username is already taken. Please choose a different one.")
            .toStdString());
}
