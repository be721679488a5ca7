#pragma once

#include <array>
#include <string_view>

#include "Codec/CodingTraits.hpp"

enum class HTTPMethod { GET, POST, PATCH, DELETE };

BOOST_DESCRIBE_ENUM(HTTPMethod, GET, POST, PATCH, DELETE)
