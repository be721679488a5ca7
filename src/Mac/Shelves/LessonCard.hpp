#pragma once

// What a lesson card on a shelf shows, ready for QML: one member per text or value a card binds
// to, made from the lesson by a pure function. The hero card, the New Releases row and the
// Recent tile each bind to the members they draw.

#include <cstdint>
#include <optional>
#include <vector>

#include <boost/describe.hpp>

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include "Models/Lessons/TutorLesson.hpp"

// A completer shown on a card: a learner with a picture.
struct LessonCardCompleter {
    QUrl url;
    QString name;
};
BOOST_DESCRIBE_STRUCT(LessonCardCompleter, (), (url, name))

struct LessonCard {
    QString lessonId;
    QString title;              // on one line
    QString titleWithNewlines;  // as the service sends it
    QString subtitle;           // level and length, " • "
    QString lengthLabel;
    QUrl thumbnailUrl;  // empty without a thumbnail
    bool hasTutor = false;
    QString tutorName;
    QUrl tutorPictureUrl;  // empty without a usable picture
    QString tutorInitial;
    bool isCompleted = false;
    QString tag;  // the hero tag's text; empty for none
    qint64 totalCompletions = 0;
    QString completionsText;  // "1 Completion", "12 Completions"
    // Up to three completers with a picture, in the service's order.
    std::vector<LessonCardCompleter> completers;
};
BOOST_DESCRIBE_STRUCT(LessonCard, (),
                      (lessonId, title, titleWithNewlines, subtitle, lengthLabel, thumbnailUrl, hasTutor, tutorName,
                       tutorPictureUrl, tutorInitial, isCompleted, tag, totalCompletions, completionsText, completers))

// The card of a lesson; tag is the hero tag the card wears (For You only).
LessonCard lessonCard(const TutorLesson& lesson, std::optional<HeroTag> tag = std::nullopt);

// The completers' count text: "%lld Completion" for one, "%lld Completions" otherwise.
QString completionsText(std::int64_t total);
