/*
 * Puts the course id into the path and returns the fetch's task.
 */
#include "API/Courses.hpp"

#include "API/APIClient.hpp"

QCoro::Task<API::Courses::CourseDetailResponse> API::Courses::courseDetail(QString courseId) {
    return APIClient::fetch<CourseDetailResponse>({.path = APIClient::path("/courses/", courseId)});
}
