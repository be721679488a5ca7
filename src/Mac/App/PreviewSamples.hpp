#pragma once

// The named design-time previews a designer opens with --preview, and what they are filled
// from. Each shows one screen or one piece of the shelves alone (PreviewWindow.qml), built from
// the components the screens use and the preview samples, under the previews runtime only: the
// samples ask the service for nothing.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class FeedViewModel;
class LessonCompletionsListVM;
class ShelfModel;
class ShelvesScreenModel;

class PreviewSamples : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList names READ names CONSTANT)
    // A shelves screen whose first load never ends.
    Q_PROPERTY(ShelvesScreenModel* loadingShelves READ loadingShelves CONSTANT)
    // One row each: the full sample lesson, its hero tag "recommended".
    Q_PROPERTY(ShelfModel* heroCards READ heroCards CONSTANT)
    // The full sample lesson, then the plain one.
    Q_PROPERTY(ShelfModel* lessonRows READ lessonRows CONSTANT)
    Q_PROPERTY(ShelfModel* recentTiles READ recentTiles CONSTANT)
    // The full sample lesson carrying the sample completions, for its completers.
    Q_PROPERTY(ShelfModel* completedLessons READ completedLessons CONSTANT)

public:
    explicit PreviewSamples(QObject* parent = nullptr);
    ~PreviewSamples() override;

    // Every preview's name, in the order a designer meets them.
    static QStringList names();

    ShelvesScreenModel* loadingShelves() const { return loadingShelves_; }
    ShelfModel* heroCards() const { return heroCards_; }
    ShelfModel* lessonRows() const { return lessonRows_; }
    ShelfModel* recentTiles() const { return recentTiles_; }
    ShelfModel* completedLessons() const { return completedLessons_; }

    // Gives a completions sheet's model the sample completions.
    Q_INVOKABLE void fillCompletions(LessonCompletionsListVM* model) const;

private:
    ShelvesScreenModel* loadingShelves_;
    FeedViewModel* cards_;
    FeedViewModel* completed_;
    ShelfModel* heroCards_;
    ShelfModel* lessonRows_;
    ShelfModel* recentTiles_;
    ShelfModel* completedLessons_;
};
