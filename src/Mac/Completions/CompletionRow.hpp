#pragma once

// What one row of the completions sheet shows, ready for QML: one member per text or value the
// row binds to, made from the learner by a pure function. Where the row stands in the sheet
// (the signed-in user's own, the last, the one playing) is the sheet's to say.

#include <boost/describe.hpp>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "Models/Lessons/LessonCompletions.hpp"

struct CompletionRow {
    QString userId;
    QString name;
    QString initials;
    QUrl profilePictureUrl;  // empty without a picture
    QString writtenAnswer;   // empty for none (an empty text counts as none)
    QUrl audioUrl;           // the recorded answer's address; empty for none
    bool hasAnswer = false;  // a written answer or a recording
    bool isSelf = false;     // the signed-in user's own row
    bool isHiddenFromOthers = false;
    QStringList sectionIcons;  // catalogue image names of the completed sections, in the sheet's order
    bool isLast = false;       // no divider below the last row
    bool isPlaying = false;    // this row's recording is the one playing
};
BOOST_DESCRIBE_STRUCT(CompletionRow, (),
                      (userId, name, initials, profilePictureUrl, writtenAnswer, audioUrl, hasAnswer, isSelf,
                       isHiddenFromOthers, sectionIcons, isLast, isPlaying))

// Where a row stands in the sheet.
struct CompletionRowPlace {
    bool isSelf = false;
    bool isLast = false;
    bool isPlaying = false;
};

// A learner of the sheet, where it stands.
struct PlacedCompletion {
    MiniCompletionUser user;
    CompletionRowPlace place;
};

CompletionRow completionRow(const MiniCompletionUser& user, CompletionRowPlace place = {});

