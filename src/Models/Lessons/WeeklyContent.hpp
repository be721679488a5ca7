#pragma once

// A week of lessons as the service delivers it (the week, its lessons, the welcome lesson with
// its section intros, and further weeks), and the videos assigned to the learner day by day.
// Both stand in the account snapshot by their empty values when the service sends none.

#include <optional>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/Lessons/DailyAssignment.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Models/Lessons/TutorWeeks.hpp"
#include "Models/Lessons/WelcomeSectionIntros.hpp"

namespace API::Content {

// A further week delivered with the current one.
struct AdditionalWeek {
    std::optional<TutorWeek> week;
    std::optional<std::vector<TutorLesson>> lessons;
};
BOOST_DESCRIBE_STRUCT(AdditionalWeek, (), (week, lessons))

// No lessons (absent) and an empty list of lessons are different answers, and stay different
// when written back.
struct WeeklyContentResponse {
    std::optional<TutorWeek> week;
    std::optional<std::vector<TutorLesson>> lessons;
    std::optional<TutorLesson> welcomeLesson;
    std::optional<WelcomeSectionIntros> welcomeSectionIntros;
    std::optional<std::vector<AdditionalWeek>> additionalWeeks;

    // Nothing at all: it writes an empty object.
    static WeeklyContentResponse empty();
};
BOOST_DESCRIBE_STRUCT(WeeklyContentResponse, (), (week, lessons, welcomeLesson, welcomeSectionIntros, additionalWeeks))

struct DailyAssignmentsResponse {
    std::vector<UserDailyAssignment> assignments;  // required, may be empty

    // No assignments: it writes {"assignments":[]}.
    static DailyAssignmentsResponse empty();
};
BOOST_DESCRIBE_STRUCT(DailyAssignmentsResponse, (), (assignments))

}  // namespace API::Content
