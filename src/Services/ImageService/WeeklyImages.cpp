// ImageService: the images a week of lessons shows, gathered for a prefetch after sign-in.

#include "Foundation/URL.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

void append(std::vector<QUrl>& urls, const std::optional<URL>& url) {
    if (url) urls.push_back(imageUrl(*url));
}

// A week's lessons: its own list, else its week's, else none. An empty list of its own is an
// answer and does not fall back.
template <class Weekly>
const std::vector<TutorLesson>* lessonsOf(const Weekly& weekly) {
    if (weekly.lessons) return &*weekly.lessons;
    if (weekly.week) return &weekly.week->lessons;
    return nullptr;
}

void appendThumbnails(std::vector<QUrl>& urls, const std::vector<TutorLesson>* lessons) {
    if (!lessons) return;
    for (const TutorLesson& lesson : *lessons) append(urls, lesson.content.thumbnailURL());
}

}  // namespace

std::vector<QUrl> ImageService::imageURLs(const API::Content::WeeklyContentResponse& response) {
    std::vector<QUrl> urls;
    appendThumbnails(urls, lessonsOf(response));
    if (response.welcomeLesson) append(urls, response.welcomeLesson->content.thumbnailURL());
    if (response.week) append(urls, response.week->introImageURL());
    if (response.additionalWeeks) {
        for (const API::Content::AdditionalWeek& additional : *response.additionalWeeks) {
            appendThumbnails(urls, lessonsOf(additional));
            if (additional.week) append(urls, additional.week->introImageURL());
        }
    }
    return urls;
}
