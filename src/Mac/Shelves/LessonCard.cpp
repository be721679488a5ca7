/*
 * Flattens a lesson record into the plain Qt values a card binds to. lessonCard copies text and
 * URLs across, leaves defaults in place where the lesson has no tutor or no tag is passed, and has
 * completionsText phrase the total.
 */
#include "Mac/Shelves/LessonCard.hpp"

#include <string>

#include "Foundation/Localization.hpp"

namespace {

QString cardText(const std::string& text) { return QString::fromStdString(text); }

QUrl cardUrl(const std::optional<URL>& url) { return url ? QUrl(cardText(url->absoluteString())) : QUrl(); }

constexpr std::size_t kCompletersOnACard = 3;

}  // namespace

QString completionsText(std::int64_t total) {
    // Only a total of exactly 1 takes the singular, so 0 reads as "0 Completions".
    const std::string format =
        Localization::localizedString(total == 1 ? "%lld Completion" : "%lld Completions", Localization::kLocalizable);
    return cardText(Localization::format(format, {std::to_string(total)}));
}

LessonCard lessonCard(const TutorLesson& lesson, std::optional<HeroTag> tag) {
    LessonCard card;
    card.lessonId = cardText(lesson.id);
    card.title = cardText(lesson.displayTitle());
    card.titleWithNewlines = cardText(lesson.displayTitleWithNewlines);
    card.subtitle = cardText(lesson.subtitle());
    card.lengthLabel = cardText(lesson.lengthLabel());
    card.thumbnailUrl = cardUrl(lesson.content.thumbnailURL());
    if (lesson.tutor) {
        card.hasTutor = true;
        card.tutorName = cardText(lesson.tutor->name);
        card.tutorPictureUrl = cardUrl(lesson.tutor->profilePictureURL());
        card.tutorInitial = cardText(lesson.tutor->initial());
    }
    card.isCompleted = lesson.isCompleted;
    // The title is looked up as a localization key, so the card holds the translated text.
    if (tag) card.tag = cardText(Localization::localizedString(title(*tag), Localization::kLocalizable));
    const LessonCompletions completions = lesson.completionsOrEmpty();
    card.totalCompletions = qint64(completions.totalCompletions);
    card.completionsText = completionsText(completions.totalCompletions);
    for (const MiniCompletionUser& user : completions.users) {
        // The limit counts completers kept, not users examined. With users A, B (no picture), C, D
        // and E, the card gets A, C and D, while totalCompletions still includes B.
        if (card.completers.size() == kCompletersOnACard) break;
        if (!user.profilePictureUrl) continue;
        card.completers.push_back({cardUrl(user.profilePictureUrl), cardText(user.name)});
    }
    return card;
}
