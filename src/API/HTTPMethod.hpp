#pragma once

#include <array>
#include <string_view>

#include "Codec/Codable.hpp"

enum class HTTPMethod { GET, POST, PATCH, DELETE };

template <>
struct codec::EnumStrings<HTTPMethod> {
    static constexpr std::array<std::pair<HTTPMethod, std::string_view>, 4> table{
        {{HTTPMethod::GET, "GET"}, {HTTPMethod::POST, "POST"}, {HTTPMethod::PATCH, "PATCH"}, {HTTPMethod::DELETE, "DELETE"}}};
};
