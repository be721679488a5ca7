/*
 * Flattens one learner and their place in the sheet into the plain values QML binds to. Missing
 * optionals become empty strings or URLs, so the row needs no null checks.
 */
#include "Mac/Completions/CompletionRow.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "Models/Lessons/LessonSectionType.hpp"

#include "Mac/Ui/RemotePicture.hpp"

namespace {

QString rowText(const std::string& text) { return QString::fromStdString(text); }

QUrl rowUrl(const std::optional<URL>& url) { return url ? QUrl(rowText(url->absoluteString())) : QUrl(); }

// The sections a row shows, in this order; learn and listen never show.
constexpr LessonSectionType kShownSections[] = {LessonSectionType::guidedInput, LessonSectionType::shadowing,
                                                LessonSectionType::speaking, LessonSectionType::conversation};

}  // namespace

CompletionRow completionRow(const MiniCompletionUser& user, CompletionRowPlace place) {
    CompletionRow row;
    row.userId = rowText(user.id);
    row.name = rowText(user.name);
    row.initials = RemotePicture::initialsOf(row.name);
    row.profilePictureUrl = rowUrl(user.profilePictureUrl);
    const bool written = user.freeResponseText && !user.freeResponseText->empty();
    if (written) row.writtenAnswer = rowText(*user.freeResponseText);
    row.audioUrl = rowUrl(user.freeResponseAudioUrl);
    row.hasAnswer = written || user.freeResponseAudioUrl.has_value();
    row.isSelf = place.isSelf;
    row.isHiddenFromOthers = user.isHiddenFromOthers;
    // The outer loop runs over the shown sections, so icons keep that order and a section
    // completed twice gives one icon: conversation, shadowing, shadowing yields shadowing,
    // conversation.
    for (const LessonSectionType section : kShownSections)
        if (std::find(user.completedSections.begin(), user.completedSections.end(), section) !=
            user.completedSections.end())
            row.sectionIcons.append(rowText(icon(section).name));
    row.isLast = place.isLast;
    // The place may say playing, but a row without a recording's address never shows it.
    row.isPlaying = place.isPlaying && !row.audioUrl.isEmpty();
    return row;
}
