#pragma once

// One course in detail: its header, its units and the lesson the learner stands at.

#include <QString>
#include <qcoro6/qcoro/qcorotask.h>

#include "Models/Lessons/CourseDetail.hpp"

namespace API::Courses {

QCoro::Task<CourseDetailResponse> courseDetail(QString courseId);

}  // namespace API::Courses
