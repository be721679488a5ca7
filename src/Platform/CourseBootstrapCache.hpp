#pragma once

// Holds the course a screen was opened with, from creation to the end of its life. Nothing in
// it changes, so there is nothing to observe.

#include <memory>
#include <optional>

#include "Models/Lessons/CourseDetail.hpp"

class CourseBootstrapCache final {
public:
    explicit CourseBootstrapCache(std::optional<API::Courses::CourseDetailResponse> currentCourse)
        : currentCourse_(std::move(currentCourse)) {}

    const std::optional<API::Courses::CourseDetailResponse>& currentCourse() const { return currentCourse_; }

private:
    const std::optional<API::Courses::CourseDetailResponse> currentCourse_;
};
