#include "Mac/App/PreviewSamples.hpp"

#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Shelves/FeedViewModel.hpp"
#include "Mac/Shelves/ShelvesScreenModel.hpp"
#include "Models/Lessons/LessonPreviews.hpp"

namespace {

// A feed model that holds feed from the start and never loads, fetches or remembers anything:
// the cards read their rows from it.
FeedViewModel* sampleFeed(API::Lessons::LessonsFeedResponse feed, QObject* parent) {
    auto* model = new FeedViewModel(FeedViewModel::Environment{}, parent);
    model->bootstrap(std::move(feed));
    return model;
}

// The full sample lesson on every shelf that shows cards, tagged "recommended", and the plain
// one after it among the rows.
API::Lessons::LessonsFeedResponse cardsFeed() {
    API::Lessons::LessonsFeedResponse feed;
    const TutorLesson full = LessonPreviews::lessonFull();
    const TutorLesson plain = LessonPreviews::lesson();
    feed.lessons = {full, plain};
    feed.shelves = API::Lessons::FeedShelves{.hero = {full.id},
                                             .new_ = {full.id, plain.id},
                                             .recent = {full.id},
                                             .tutorRow = {},
                                             .heroTags = std::map<std::string, std::string>{{full.id, "recommended"}}};
    return feed;
}

API::Lessons::LessonsFeedResponse completedFeed() {
    API::Lessons::LessonsFeedResponse feed;
    TutorLesson full = LessonPreviews::lessonFull();
    full.completions = LessonPreviews::completions();
    feed.shelves =
        API::Lessons::FeedShelves{.hero = {full.id}, .new_ = {}, .recent = {}, .tutorRow = {}, .heroTags = {}};
    feed.lessons = {std::move(full)};
    return feed;
}

}  // namespace

PreviewSamples::PreviewSamples(QObject* parent)
    : QObject(parent),
      loadingShelves_([this] {
          // The application's screen, without the sample feed a preview would start it from.
          ShelvesScreenModel::Environment environment = ShelvesScreenModel::Environment::standard();
          environment.initialFeed = nullptr;
          return new ShelvesScreenModel(std::move(environment), this);
      }()),
      cards_(sampleFeed(cardsFeed(), this)),
      completed_(sampleFeed(completedFeed(), this)),
      heroCards_(new ShelfModel(ShelfModel::Kind::ForYou, cards_, this)),
      lessonRows_(new ShelfModel(ShelfModel::Kind::NewReleases, cards_, this)),
      recentTiles_(new ShelfModel(ShelfModel::Kind::Recent, cards_, this)),
      completedLessons_(new ShelfModel(ShelfModel::Kind::ForYou, completed_, this)) {}

PreviewSamples::~PreviewSamples() = default;

QStringList PreviewSamples::names() {
    return {QStringLiteral("Loaded"),           QStringLiteral("Loading"),     QStringLiteral("Hero card"),
            QStringLiteral("Lesson row"),       QStringLiteral("Recent tile"), QStringLiteral("Completers stack"),
            QStringLiteral("Completions sheet")};
}

void PreviewSamples::fillCompletions(LessonCompletionsListVM* model) const {
    if (model) model->setCompletions(LessonPreviews::completions());
}

#include "moc_PreviewSamples.cpp"
