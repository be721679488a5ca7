// ImageService: once the account snapshot has arrived, the images the first screens show are
// fetched ahead of need: pictures and thumbnails into the shared cache, people's avatars into
// the bounded secondary cache.

#include <algorithm>

#include "Foundation/URL.hpp"
#include "Models/Account/AccountData.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Services/ImageService/ImageService.hpp"

namespace {

void append(std::vector<QUrl>& urls, const std::optional<URL>& url) {
    if (url) urls.push_back(imageUrl(*url));
}

// A week's lessons: its own list, else its week's, else none. An empty list of its own is an
// answer and does not fall back.
template <class Weekly>
const std::vector<TutorLesson>* lessonsOf(const Weekly& weekly) {
    // The result points into the argument, so it is valid only as long as that object lives and
    // its lists stay unchanged.
    if (weekly.lessons) return &*weekly.lessons;
    if (weekly.week) return &weekly.week->lessons;
    return nullptr;
}

void appendThumbnails(std::vector<QUrl>& urls, const std::vector<TutorLesson>* lessons) {
    if (!lessons) return;
    for (const TutorLesson& lesson : *lessons) append(urls, lesson.content.thumbnailURL());
}

}  // namespace

// Collects in a fixed order: the week's lessons, the welcome lesson, the week's intro picture,
// then the same lessons and intro for each additional week. Addresses that occur twice are kept
// twice.
std::vector<QUrl> ImageService::imageURLs(const API::Content::WeeklyContentResponse& response) {
    std::vector<QUrl> urls;
    appendThumbnails(urls, lessonsOf(response));
    if (response.welcomeLesson) append(urls, response.welcomeLesson->content.thumbnailURL());
    if (response.week) append(urls, response.week->introImageURL());
    if (response.additionalWeeks) {
        for (const API::Content::AdditionalWeek& additional : *response.additionalWeeks) {
            appendThumbnails(urls, lessonsOf(additional));
            if (additional.week) append(urls, additional.week->introImageURL());
        }
    }
    return urls;
}

// Critical scope runs only the first block, nonCritical only the second, and any other value runs
// both. Each test excludes the opposite scope instead of naming its own, so a new scope value
// would collect everything.
ImageService::PostAuthImages ImageService::postAuthImages(const AccountData& account,
                                                          PostAuthImagePrefetchScope scope) {
    PostAuthImages images;
    std::vector<QUrl>& primary = images.primary;
    std::vector<QUrl>& avatars = images.avatars;

    if (scope != PostAuthImagePrefetchScope::nonCritical) {
        for (const Tutor& tutor : account.tutors) {
            append(primary, tutor.profilePictureURL());
            append(primary, tutor.largeProfilePictureURL());
            append(primary, parseURL(tutor.chatBackgroundUrl));
        }
        const std::vector<QUrl> week = imageURLs(account.currentWeek);
        primary.insert(primary.end(), week.begin(), week.end());
        if (account.feed) {
            const auto& lessons = account.feed->lessons;
            // Caps the feed at six lessons; a feed of four gives four.
            const std::size_t first = std::min<std::size_t>(lessons.size(), 6);
            for (std::size_t i = 0; i < first; ++i) append(primary, lessons[i].content.thumbnailURL());
            // A second pass over the same lessons, so all their thumbnails stand in the list ahead
            // of the first tutor picture.
            for (std::size_t i = 0; i < first; ++i)
                if (lessons[i].tutor) append(primary, lessons[i].tutor->profilePictureURL());
        }
    }

    if (scope != PostAuthImagePrefetchScope::critical) {
        for (const RewindWeek& week : account.rewindFirstPage.weeks) {
            // Unlike lessonsOf, an empty list here does fall back, to the week's single thumbnail.
            // A list with entries never does, even if none of its texts parse.
            if (week.rewindThumbnailUrls && !week.rewindThumbnailUrls->empty()) {
                for (const std::string& text : *week.rewindThumbnailUrls) append(primary, URL::parse(text));
            } else {
                append(primary, week.rewindThumbnailURL());
            }
        }
        if (account.exploreRegions) {
            std::size_t taken = 0;
            for (const ExploreRegion& region : *account.exploreRegions) {
                for (const MapLesson& lesson : region.lessons) {
                    // The count runs across regions, and the break leaves only the inner loop;
                    // each later region then stops at its first lesson. Regions of 3 and 4 lessons
                    // contribute 3 and 2. A lesson counts even when it has no thumbnail.
                    if (taken == 5) break;
                    ++taken;
                    append(primary, lesson.thumbnailURL());
                }
            }
        }
        // Avatars come from the current week's lessons only, up to three users per lesson;
        // additional weeks contribute none.
        if (const auto* lessons = lessonsOf(account.currentWeek)) {
            for (const TutorLesson& lesson : *lessons) {
                if (!lesson.completions) continue;
                const auto& users = lesson.completions->users;
                for (std::size_t i = 0; i < std::min<std::size_t>(users.size(), 3); ++i)
                    append(avatars, users[i].profilePictureUrl);
            }
        }
        // The first ten community users at most, after the lesson avatars in the same list.
        const auto& community = account.communityActivity.users;
        for (std::size_t i = 0; i < std::min<std::size_t>(community.size(), 10); ++i)
            append(avatars, community[i].profilePictureUrl);
        // Course thumbnails are pictures rather than avatars, so they join the primary list,
        // behind the rewind and explore images.
        for (const Tutor& tutor : account.tutors) {
            if (!tutor.courses) continue;
            for (const Course& course : *tutor.courses) append(primary, course.thumbnailImageURL());
        }
    }
    return images;
}

// The account is taken by value, so the coroutine has its own copy to collect from.
QCoro::Task<void> ImageService::prefetchPostAuthImages(AccountData account, PostAuthImagePrefetchScope scope) {
    // Collected in one stretch before the first wait; the two prefetches then run one after
    // the other.
    PostAuthImages images = postAuthImages(account, scope);
    // An empty list skips its prefetch altogether. Avatars begin only once the primary images are
    // through, whereas prefetchLessonImages starts both at once.
    if (!images.primary.empty()) co_await prefetchImagesAsync(std::move(images.primary));
    if (!images.avatars.empty()) co_await prefetchSecondaryImagesAsync(std::move(images.avatars));
}
