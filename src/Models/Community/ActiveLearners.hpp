#pragma once

// One page of the learners the service counts as active; the account snapshot carries the
// first page.

#include <cstdint>
#include <optional>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Users/MiniUser.hpp"

// The learners in the service's order, whether more follow, and where the next page starts
// when the service says so.
struct ActiveLearnersResponse {
    std::vector<MiniUser> users;
    bool hasMore = false;
    std::optional<std::int64_t> nextOffset;
};
BOOST_DESCRIBE_STRUCT(ActiveLearnersResponse, (), (users, hasMore, nextOffset))
