#pragma once

#include <map>
#include <stdexcept>
#include <string>

// The one base of every error this system throws. Platform layers (network, secrets,
// identity) and our own error types all derive from it, so a screen or a report can show
// any failure the same way.
class Error : public std::exception {
public:
    using UserInfo = std::map<std::string, std::string>;

    Error(std::string domain, long code, std::string description, UserInfo userInfo = {})
        : domain_(std::move(domain)),
          code_(code),
          description_(std::move(description)),
          userInfo_(std::move(userInfo)) {}

    const std::string& domain() const noexcept { return domain_; }
    long code() const noexcept { return code_; }
    // The text a user or a log line sees; for most errors the localized description.
    const std::string& description() const noexcept { return description_; }
    const UserInfo& userInfo() const noexcept { return userInfo_; }
    const char* what() const noexcept override { return description_.c_str(); }

    // A developer-facing form; types with richer state override it.
    virtual std::string debugDescription() const { return description_; }

protected:
    void setDescription(std::string description) { description_ = std::move(description); }

private:
    std::string domain_;
    long code_ = 0;
    std::string description_;
    UserInfo userInfo_;
};

// Describes any exception for a console line: our errors by their description, others by what().
std::string describeError(const std::exception& error);
