#pragma once

// What the community endpoints share beyond the request values: the paging query and answers
// that carry an access token.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "API/APIClient.hpp"
#include "API/RequestValues.hpp"
#include "Foundation/Console.hpp"

namespace API {

inline std::optional<std::vector<std::string>> stdStrings(const std::optional<std::vector<QString>>& texts) {
    if (!texts) return std::nullopt;
    return stdStrings(*texts);
}

// "offset" and "limit" as decimal text, both always sent and neither checked.
inline APIClient::Query pageQuery(std::int64_t offset, std::int64_t limit) {
    return {{"offset", QString::number(offset)}, {"limit", QString::number(limit)}};
}

// An answer that carries an access token (a record with a `token`): the token is registered
// with the console the moment it is read, so no line printed afterwards shows it.
template <class T>
QCoro::Task<T> fetchWithToken(APIClient::Request request, std::string slot) {
    T answer = co_await APIClient::fetch<T>(std::move(request));
    Console::registerSecret(slot, answer.token);
    co_return answer;
}

}  // namespace API
