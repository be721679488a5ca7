// ImageService: the images one lesson is about to show, fetched ahead of its first screen.

#include <algorithm>

#include <QSet>

#include "Foundation/URL.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "Services/ImageService/ImageService.hpp"

// Strict mode makes QUrl reject malformed text rather than repair it, so the result may be an
// invalid QUrl; appendURL passes it on without looking.
QUrl imageUrl(const URL& url) { return QUrl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode); }

namespace {

void appendURL(std::vector<QUrl>& urls, const std::optional<URL>& url) {
    if (url) urls.push_back(imageUrl(*url));
}

// Terms without a picture take the same path as the rest: appendURL adds only what URL::parse
// accepts. Content with no list of this type adds nothing.
void appendKeyTermPictures(std::vector<QUrl>& urls, const ContentItem& content, VocabTermType type) {
    const auto terms = content.filteredKeyTerms(type);
    if (!terms) return;
    for (const VocabUse& term : *terms) appendURL(urls, URL::parse(term.thumbnailUrl.value_or(std::string())));
}

// Each address once, in the order first given.
std::vector<QUrl> withoutRepeats(const std::vector<QUrl>& urls) {
    // The set only answers whether an address was seen, since QSet keeps no order; the vector
    // carries the order. For a, b, a the result is a, b.
    std::vector<QUrl> kept;
    QSet<QUrl> seen;
    for (const QUrl& url : urls) {
        if (seen.contains(url)) continue;
        seen.insert(url);
        kept.push_back(url);
    }
    return kept;
}

}  // namespace

// Lesson and content are taken by value, so the coroutine owns them however soon the caller's
// copies go.
QCoro::Task<void> ImageService::prefetchLessonImages(TutorLesson lesson, ContentItem content,
                                                     std::optional<QUrl> extraUrl) {
    std::vector<QUrl> primary;
    appendURL(primary, content.thumbnailURL());
    if (lesson.reviewSourceLessons)
        for (const ReviewSourceLesson& source : *lesson.reviewSourceLessons)
            appendURL(primary, source.content.thumbnailURL());
    appendKeyTermPictures(primary, content, VocabTermType::term);
    appendKeyTermPictures(primary, content, VocabTermType::pattern);
    if (extraUrl) primary.push_back(*extraUrl);
    if (lesson.characters)
        for (const LessonCharacter& character : *lesson.characters) appendURL(primary, character.profilePictureURL());

    std::vector<QUrl> secondary;
    if (lesson.completions) {
        const auto& users = lesson.completions->users;
        // At most the first three users of the lesson's completions: five users give three
        // avatars, two give two. The explicit size_t lets std::min compare the container's size
        // with a plain literal.
        for (std::size_t i = 0; i < std::min<std::size_t>(users.size(), 3); ++i)
            appendURL(secondary, users[i].profilePictureUrl);
    }

    // Both start now; the shared cache's prefetch is awaited first.
    auto shared = prefetchImagesAsync(withoutRepeats(primary));
    // This list is handed over as collected; only the primary one goes through withoutRepeats.
    auto avatars = prefetchSecondaryImagesAsync(std::move(secondary));
    co_await std::move(shared);
    co_await std::move(avatars);
}
