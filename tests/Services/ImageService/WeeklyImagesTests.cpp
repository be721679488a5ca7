#include <gtest/gtest.h>

#include "Foundation/URL.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

// The names tell where each address came from.
std::string img(const std::string& name) { return "https://img.tavlio.test/" + name + ".png"; }

std::vector<std::string> names(const std::vector<QUrl>& urls) {
    std::vector<std::string> out;
    for (const QUrl& url : urls) {
        const QString path = url.path();
        out.push_back(path.mid(1, path.size() - 5).toStdString());
    }
    return out;
}

// A lesson whose only picture is its thumbnail (none for an empty name).
TutorLesson lesson(const std::string& thumbnail) {
    TutorLesson lesson = TutorLesson::preview();
    lesson.content.thumbnailUrlRaw = thumbnail.empty() ? std::string() : img(thumbnail);
    lesson.content.sourceType = ContentSourceType::internal;  // no still of a video page to fall back to
    lesson.content.sourceUrl = *URL::parse("https://media.tavlio.test/v.mov");
    return lesson;
}

TutorWeek week(std::optional<std::string> intro, std::vector<TutorLesson> lessons) {
    TutorWeek week = TutorWeek::preview();
    week.introImageUrl = intro ? std::optional<std::string>(img(*intro)) : std::nullopt;
    week.lessons = std::move(lessons);
    return week;
}

TEST(WeeklyImages, LessonsAreTheAnswersOwnElseItsWeeks) {
    API::Content::WeeklyContentResponse response = API::Content::WeeklyContentResponse::empty();
    EXPECT_TRUE(ImageService::imageURLs(response).empty());

    response.week = week(std::nullopt, {lesson("from-week-1"), lesson(""), lesson("from-week-3")});
    EXPECT_EQ(names(ImageService::imageURLs(response)), (std::vector<std::string>{"from-week-1", "from-week-3"}));

    response.lessons = std::vector<TutorLesson>{};
    EXPECT_TRUE(ImageService::imageURLs(response).empty()) << "an empty list of its own does not fall back";
}

TEST(WeeklyImages, EverythingInOrderWithRepeatsKept) {
    API::Content::WeeklyContentResponse response = API::Content::WeeklyContentResponse::empty();
    response.lessons = std::vector<TutorLesson>{lesson("main-1"), lesson("main-2"), lesson("main-1")};
    response.welcomeLesson = lesson("welcome");
    response.week = week("intro", {lesson("never-read")});

    API::Content::AdditionalWeek fromWeek;
    fromWeek.week = week("extra-intro", {lesson("extra-from-week")});
    API::Content::AdditionalWeek own;
    own.lessons = std::vector<TutorLesson>{lesson("own-1"), lesson("")};
    own.week = week(std::nullopt, {lesson("never-read-either")});
    API::Content::AdditionalWeek nothing;
    response.additionalWeeks = std::vector<API::Content::AdditionalWeek>{fromWeek, own, nothing};

    EXPECT_EQ(names(ImageService::imageURLs(response)),
              (std::vector<std::string>{"main-1", "main-2", "main-1", "welcome", "intro", "extra-from-week",
                                        "extra-intro", "own-1"}));
}

}  // namespace
