/*
 * Builds feed models that are filled from sample lessons in memory. Each function assembles a
 * response and passes it to holding, which bootstraps a new model with it and leaves ownership to
 * the given parent.
 */
#include "Mac/Shelves/PreviewFeeds.hpp"

#include "Mac/Shelves/FeedViewModel.hpp"
#include "Models/Lessons/LessonPreviews.hpp"

namespace {

FeedViewModel* holding(API::Lessons::LessonsFeedResponse feed, QObject* parent) {
    // The empty environment has no loaders and no user defaults. Bootstrapping with a feed applies
    // it directly, so no load is started.
    auto* model = new FeedViewModel(FeedViewModel::Environment{}, parent);
    model->bootstrap(std::move(feed));
    return model;
}

}  // namespace

namespace PreviewFeeds {

FeedViewModel* cards(QObject* parent) {
    API::Lessons::LessonsFeedResponse feed;
    const TutorLesson full = LessonPreviews::lessonFull();
    const TutorLesson plain = LessonPreviews::lesson();
    feed.lessons = {full, plain};
    feed.shelves = API::Lessons::FeedShelves{.hero = {full.id},
                                             .new_ = {full.id, plain.id},
                                             .recent = {full.id},
                                             .tutorRow = {},
                                             .heroTags = std::map<std::string, std::string>{{full.id, "recommended"}}};
    return holding(std::move(feed), parent);
}

FeedViewModel* completed(QObject* parent) {
    API::Lessons::LessonsFeedResponse feed;
    TutorLesson full = LessonPreviews::lessonFull();
    full.completions = LessonPreviews::completions();
    // The shelves copy the lesson's id here, before the lesson is moved into the list below; in
    // the other order the id would be read from a moved-from record.
    feed.shelves =
        API::Lessons::FeedShelves{.hero = {full.id}, .new_ = {}, .recent = {}, .tutorRow = {}, .heroTags = {}};
    feed.lessons = {std::move(full)};
    return holding(std::move(feed), parent);
}

}  // namespace PreviewFeeds
