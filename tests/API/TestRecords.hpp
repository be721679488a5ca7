#pragma once

// The client tests' own records. Their codings are compiled once, in TestRecords.codable.cpp; the
// tests call them through the declarations below, as the client calls the library's records.

#include <optional>
#include <string>
#include <vector>

#include "Codec/Wire.hpp"
#include "Foundation/Date.hpp"

namespace api_testing {

struct Payload {
    std::string name;
    std::string accessToken;
    std::optional<int> count;
};
BOOST_DESCRIBE_STRUCT(Payload, (), (name, accessToken, count))

struct Feed {
    std::string title;
    Date updatedAt;
};
BOOST_DESCRIBE_STRUCT(Feed, (), (title, updatedAt))

struct Completions {
    std::string lessonId;
    std::vector<std::string> names;
    bool operator==(const Completions&) const = default;
};
BOOST_DESCRIBE_STRUCT(Completions, (), (lessonId, names))

// A request body with a secret in every member but the e-mail address.
struct Credentials {
    std::string email;
    std::string password;
    std::string apiKey;
    std::string refreshToken;
    std::string idToken;
    std::string accessToken;
};
BOOST_DESCRIBE_STRUCT(Credentials, (), (email, password, apiKey, refreshToken, idToken, accessToken))

struct Account {
    std::string userId;
    Date createdAt;
    std::optional<Date> tokenExpiresAt;
};
BOOST_DESCRIBE_STRUCT(Account, (), (userId, createdAt, tokenExpiresAt))

}  // namespace api_testing

TAVLIO_CODABLE_DECLARATION(api_testing::Payload)
TAVLIO_CODABLE_DECLARATION(api_testing::Feed)
TAVLIO_CODABLE_DECLARATION(api_testing::Completions)
TAVLIO_CODABLE_DECLARATION(api_testing::Credentials)
TAVLIO_CODABLE_DECLARATION(api_testing::Account)
