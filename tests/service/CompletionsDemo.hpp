#pragma once

// The completions of the demo data: for every lesson of the generated feed, the learners who
// completed it, with avatars (small pictures drawn here) and recorded answers (clips made at
// build time, tests/service/make-answer-clips.sh), all served by the double itself so that
// nothing of the demo leaves the machine:
//   GET /lessons/{id}/completions        {"total_completions": n, "users": [...]}
//   GET /demo/avatars/{user}.png         a 96x96 picture
//   GET /demo/answers/{lesson}/{user}.m4a one of the clips
// The same lesson id always gets the same learners.

#include <vector>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class ServiceDouble;

namespace CompletionsDemo {

// The ids of the lessons of a lessons-feed file ("lessons"[].id), in order; empty when the
// file cannot be read.
std::vector<QString> feedLessonIds(const QString& feedPath);

// The completions of one lesson, its addresses under "{{baseUrl}}".
QJsonObject completions(const QString& lessonId);

// A learner's picture, as PNG.
QByteArray avatarPng(const QString& userId);

// Adds the routes above for each lesson, with the clips (*.m4a) of clipsDirectory; false, with
// the reason in error, when the directory holds no clip.
bool install(ServiceDouble& service, const std::vector<QString>& lessonIds, const QString& clipsDirectory,
             QString* error = nullptr);

}  // namespace CompletionsDemo
