#pragma once

// The regions of the explore map, each with the lessons pinned in it.

#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Lessons/LessonDiscovery.hpp"

namespace API::Explore {

QCoro::Task<ExploreRegionsResponse> regions();

}  // namespace API::Explore
