#include "Models/Lessons/WeeklyContent.hpp"

namespace API::Content {

// Built once, on first use, by whichever thread reads it first; every read is a copy.
WeeklyContentResponse WeeklyContentResponse::empty() {
    static const WeeklyContentResponse value{};
    return value;
}

DailyAssignmentsResponse DailyAssignmentsResponse::empty() {
    static const DailyAssignmentsResponse value{};
    return value;
}

}  // namespace API::Content
