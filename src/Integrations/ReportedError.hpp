#pragma once

// An error whose user information holds values of any kind (absent values included), as a
// non-fatal report carries it. The crash reporter sends the details with the event.

#include "Foundation/Error.hpp"
#include "Foundation/JSONValue.hpp"

class ReportedError : public Error {
public:
    ReportedError(std::string domain, long code, std::string description, JSONValue::Object details)
        : Error(std::move(domain), code, std::move(description)), details_(std::move(details)) {}

    // The user information as passed; an absent value is a JSON null.
    const JSONValue::Object& details() const { return details_; }

private:
    JSONValue::Object details_;
};
