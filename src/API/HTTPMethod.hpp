/*
 * Defines the request verbs as an enum Boost.Describe can reflect.
 */
#pragma once

#include <array>
#include <string_view>

#include "Codec/CodingTraits.hpp"

BOOST_DEFINE_ENUM_CLASS(HTTPMethod, GET, POST, PATCH, DELETE)
