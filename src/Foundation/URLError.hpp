#pragma once

#include "Foundation/Error.hpp"

// A failure of the URL loading system that is not the transfer itself: an address that cannot
// be used, or an answer that is not the one asked for. Thrown with an empty user info.
class URLError : public Error {
public:
    enum Code : long {
        badURL = -1000,
        badServerResponse = -1011,
    };

    explicit URLError(Code code);

    static constexpr const char* kDomain = "URLError";
};
