#pragma once

// How a call to the service failed: the error every endpoint function raises for a rejected
// or unreadable response, the classification of its HTTP status, and the username failure.

#include <optional>
#include <string>

#include <QUrl>

#include "Foundation/Error.hpp"

class ErrorStatusCode {
public:
    enum class Case {
        other,
        notFound,
        unauthorized,
        badRequest,
        forbidden,
        unprocessableContent,
        serviceUnavailable,
        updateRequired,
        conflict
    };

    // 400, 401, 403, 404, 409, 422, 426 and 503 have their own cases; any other status is
    // `other` with the status as it came.
    explicit ErrorStatusCode(int statusCode);
    static ErrorStatusCode other(int statusCode);
    static ErrorStatusCode make(Case kind) { return ErrorStatusCode(kind, 0); }

    Case kind() const { return kind_; }
    // The payload of `other`; nothing for the named cases.
    std::optional<int> otherStatusCode() const;
    // "notFound", "other(statusCode: 500)": the case as text.
    std::string caseText() const;

    bool operator==(const ErrorStatusCode&) const = default;

private:
    ErrorStatusCode(Case kind, int payload) : kind_(kind), payload_(payload) {}
    Case kind_;
    int payload_ = 0;  // only meaningful for `other`
};

// A response body kept in an error: redacted the moment it is stored (secret members
// "<redacted>", registered secrets masked, at most an excerpt of a large body), so no later
// reader (a debug description, a console line, a crash report) can print it raw. Reads like
// an optional text; assigning any text stores its redacted form.
class RedactedBody {
public:
    RedactedBody() = default;
    RedactedBody(std::nullopt_t) {}
    RedactedBody(std::optional<std::string> text);
    RedactedBody(std::string text) : RedactedBody(std::optional<std::string>(std::move(text))) {}
    RedactedBody(const char* text) : RedactedBody(std::string(text)) {}

    bool has_value() const { return text_.has_value(); }
    explicit operator bool() const { return text_.has_value(); }
    const std::string& operator*() const { return *text_; }
    const std::string* operator->() const { return &*text_; }
    std::string value_or(std::string fallback) const { return text_.value_or(std::move(fallback)); }
    const std::optional<std::string>& optional() const { return text_; }

    bool operator==(const RedactedBody&) const = default;

private:
    std::optional<std::string> text_;
};

class BackendError : public Error {
public:
    explicit BackendError(std::string localizedDescription, std::optional<std::string> displayMessage = std::nullopt,
                          std::optional<ErrorStatusCode> statusCode = std::nullopt,
                          RedactedBody additionalData = std::nullopt, std::optional<QUrl> url = std::nullopt);

    const std::string& localizedDescription() const { return description(); }
    std::optional<std::string> displayMessage;
    std::optional<ErrorStatusCode> statusCode;
    // The response body as readable text, never raw (see RedactedBody).
    RedactedBody additionalData;
    std::optional<QUrl> url;

    // BackendError(localizedDescription: "...", statusCode: nil[, url: "..."][, additionalData: ...])
    std::string debugDescription() const override;
};

class UsernameError : public Error {
public:
    enum class Case { validationFailed, taken };
    static UsernameError validationFailed(std::string message);
    static UsernameError taken();
    Case kind() const { return kind_; }

private:
    UsernameError(Case kind, std::string description);
    Case kind_;
};

// A failure of the transfer itself (no connection, time-out, refused redirect, cancelled):
// the network layer's own error, passed to callers unchanged.
class TransportError : public Error {
public:
    TransportError(int networkErrorCode, std::string description)
        : Error("QNetworkReply", networkErrorCode, std::move(description)) {}
};
