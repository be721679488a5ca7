#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Content/ContentItem.hpp"

// The answers through which the service hands over content outside the lesson feed: the
// learner's favourite videos, one page of suggested videos, and the content-import flow.

struct FavoriteContentData {
    std::vector<ContentItem> videos;
};
BOOST_DESCRIBE_STRUCT(FavoriteContentData, (), (videos))

struct PaginatedContentData {
    std::vector<ContentItem> items;
    std::optional<std::string> nextCursor;  // the "cursor" query of the following page
};
BOOST_DESCRIBE_STRUCT(PaginatedContentData, (), (items, nextCursor))

struct ImportContentResponse {
    std::optional<ContentItem> content;
    std::optional<std::string> importJobId;
};
BOOST_DESCRIBE_STRUCT(ImportContentResponse, (), (content, importJobId))

BOOST_DEFINE_FIXED_ENUM_CLASS(ImportJobStatus, std::uint8_t, queued, running, imported, failed)

struct ImportStatusResponse {
    ImportJobStatus status = ImportJobStatus::queued;
    std::optional<ContentItem> content;
    std::optional<std::string> failReason;
};
BOOST_DESCRIBE_STRUCT(ImportStatusResponse, (), (status, content, failReason))
