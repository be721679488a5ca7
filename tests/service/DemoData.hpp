#pragma once

// The demo data, served by the double from a generated fixture directory (the build's
// fixtures/: the 2,500-lesson feed, the account snapshot and the recorded answers), with every
// address of an image or a clip pointing at the double itself, so that nothing of the demo
// leaves the machine:
//   GET /lessons/feed                       the feed: each lesson's thumbnail, tutor's picture
//                                           and completions rewritten to the demo's own
//   GET /account                            the account snapshot, its addresses the same way
//   GET /lessons/{id}/full                  {"lesson": ...}, the feed's lesson
//   GET /demo/thumbnails/{lesson}.png       a picture drawn here
//   GET /demo/avatars/{user}.png|.jpg       a 96x96 picture
//   GET /demo/answers/{lesson}/{user}.m4a   one of the clips
// Routes under /lessons/ and /demo/ are answered by one handler each, when asked: installing
// reads the feed as the build prepared it, with no parse and no route per lesson. The same lesson id always gets the same
// learners and pictures.

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>

class ServiceDouble;

namespace DemoData {

// The ids of the lessons of a lessons-feed file ("lessons"[].id), in order; empty when the
// file cannot be read.
std::vector<QString> feedLessonIds(const QString& feedPath);

// The completions of one lesson, its addresses under "{{baseUrl}}".
QJsonObject completions(const QString& lessonId);

// An image as a PNG file's bytes.
QByteArray png(const QImage& image);
// A learner's picture, as PNG.
QByteArray avatarPng(const QString& userId);
// A lesson's thumbnail, as PNG: a landscape of shapes in the lesson's own colours.
QByteArray thumbnailPng(const QString& lessonId);

// Writes the demo's feed beside lessons_feed.json (demo_feed.json, its addresses and completers
// rewritten, and demo_lessons.tsv, where each lesson stands in it), so that installing is a
// read of two files and not a parse of the feed. The build runs it; false, with the reason in
// error, when the feed cannot be read or the files written.
bool prepare(const QString& fixturesDirectory, QString* error = nullptr);

// Installs the demo from a fixture directory holding lessons_feed.json, account_snapshot.json
// and clips/*.m4a (and the prepared feed, made here first when it is missing or older than the
// feed); false, with the reason in error, when one of them is missing or unreadable.
bool install(ServiceDouble& service, const QString& fixturesDirectory, QString* error = nullptr);

}  // namespace DemoData
