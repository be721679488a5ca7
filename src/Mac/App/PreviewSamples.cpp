/*
 * Builds the sample models once, in the constructor, and hands out the same pointers for as long
 * as the object lives. Two sample feeds fill four shelf models, three over the cards and one over
 * the completed lessons, while a completions sheet brings its own model to be filled.
 */
#include "Mac/App/PreviewSamples.hpp"

#include "Mac/Completions/LessonCompletionsListVM.hpp"
#include "Mac/Shelves/PreviewFeeds.hpp"
#include "Mac/Shelves/ShelvesScreenModel.hpp"
#include "Models/Lessons/LessonPreviews.hpp"

// Fields are initialised in the order the header declares them, so cards_ and completed_ must stay
// declared ahead of the shelf models built from them.
PreviewSamples::PreviewSamples(QObject* parent)
    : QObject(parent),
      loadingShelves_([this] {
          // The application's screen, without the sample feed a preview would start it from.
          ShelvesScreenModel::Environment environment = ShelvesScreenModel::Environment::standard();
          environment.initialFeed = nullptr;
          return new ShelvesScreenModel(std::move(environment), this);
      }()),
      cards_(PreviewFeeds::cards(this)),
      completed_(PreviewFeeds::completed(this)),
      heroCards_(new ShelfModel(ShelfModel::Kind::ForYou, cards_, this)),
      lessonRows_(new ShelfModel(ShelfModel::Kind::NewReleases, cards_, this)),
      recentTiles_(new ShelfModel(ShelfModel::Kind::Recent, cards_, this)),
      completedLessons_(new ShelfModel(ShelfModel::Kind::ForYou, completed_, this)) {}

PreviewSamples::~PreviewSamples() = default;

// TavlioMacApp::previewRefusal() compares these whole and by case, so "hero card" is refused.
QStringList PreviewSamples::names() {
    return {QStringLiteral("Loaded"),           QStringLiteral("Loading"),     QStringLiteral("Hero card"),
            QStringLiteral("Lesson row"),       QStringLiteral("Recent tile"), QStringLiteral("Completers stack"),
            QStringLiteral("Completions sheet")};
}

void PreviewSamples::fillCompletions(LessonCompletionsListVM* model) const {
    if (model) model->setCompletions(LessonPreviews::completions());
}

#include "moc_PreviewSamples.cpp"
