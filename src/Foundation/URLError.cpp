/*
 * Pairs each code with a fixed message and hands both, with the shared domain, to the base error.
 */
#include "Foundation/URLError.hpp"

namespace {
std::string describe(URLError::Code code) {
    switch (code) {
        case URLError::badURL: return "The URL is not valid.";
        case URLError::badServerResponse: return "The server returned a bad response.";
    }
    return "The URL request failed.";
}
}  // namespace

URLError::URLError(Code code) : Error(kDomain, code, describe(code)) {}
