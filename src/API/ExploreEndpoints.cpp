/*
 * Fetches the explore regions with one request that takes no parameters.
 */
#include "API/ExploreEndpoints.hpp"

#include "API/APIClient.hpp"

QCoro::Task<API::Explore::ExploreRegionsResponse> API::Explore::regions() {
    return APIClient::fetch<ExploreRegionsResponse>({.path = "/explore/regions"});
}
