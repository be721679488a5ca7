/*
 * Checks which picture addresses the image service collects from a weekly content answer and from
 * an account snapshot, in which order, and into which cache the downloads go. For the collecting
 * part, builder functions make models whose addresses carry short names, the static functions of
 * ImageService run on them, and names() turns the result back into a list to compare. The expected
 * lists for the snapshot are constants, and the full scope is the critical list followed by the
 * non-critical one. The last fixture runs prefetches against the local server and looks into the
 * two disk caches.
 */
#include <gtest/gtest.h>

#include "Foundation/URL.hpp"
#include "ImageTestSupport.hpp"
#include "Models/Account/AccountData.hpp"
#include "Models/Lessons/WeeklyContent.hpp"
#include "Services/ImageService/ImageService.hpp"
#include "support/Await.hpp"

namespace weekly_images_tests {
namespace {

// The names tell where each address came from.
std::string img(const std::string& name) { return "https://img.tavlio.test/" + name + ".png"; }

// Undoes img(): of the 11 characters in "/main-1.png" it skips the slash and takes 11 - 5 = 6,
// which leaves "main-1". It fits only paths with one leading slash and a three-letter ending.
std::vector<std::string> names(const std::vector<QUrl>& urls) {
    std::vector<std::string> out;
    for (const QUrl& url : urls) {
        const QString path = url.path();
        out.push_back(path.mid(1, path.size() - 5).toStdString());
    }
    return out;
}

// A lesson whose pictures are its thumbnail (none for an empty name) and, when given, its
// tutor's small picture (an empty text is a tutor without one).
TutorLesson lesson(const std::string& thumbnail, std::optional<std::string> tutorPicture = std::nullopt) {
    // Starts from a sample and then sets or clears the thumbnail, completions and tutor, so that
    // the sample's own values for them do not get into the expected lists.
    TutorLesson lesson = TutorLesson::preview();
    lesson.content.thumbnailUrlRaw = thumbnail.empty() ? std::string() : img(thumbnail);
    lesson.content.sourceType = ContentSourceType::internal;  // no still of a video page to fall back to
    lesson.content.sourceUrl = *URL::parse("https://media.tavlio.test/v.mov");
    lesson.completions.reset();
    lesson.tutor.reset();
    if (tutorPicture) {
        Tutor tutor = Tutor::previewEnglish();
        tutor.profilePictureUrl = tutorPicture->empty() ? *tutorPicture : img(*tutorPicture);
        lesson.tutor = tutor;
    }
    return lesson;
}

TutorWeek week(std::optional<std::string> intro, std::vector<TutorLesson> lessons) {
    TutorWeek week = TutorWeek::preview();
    week.introImageUrl = intro ? std::optional<std::string>(img(*intro)) : std::nullopt;
    week.lessons = std::move(lessons);
    return week;
}

TEST(WeeklyImages, LessonsAreTheAnswersOwnElseItsWeeks) {
    API::Content::WeeklyContentResponse response = API::Content::WeeklyContentResponse::empty();
    EXPECT_TRUE(ImageService::imageURLs(response).empty());

    // The lesson without a thumbnail adds no entry, not even an empty one: three lessons give two
    // addresses.
    response.week = week(std::nullopt, {lesson("from-week-1"), lesson(""), lesson("from-week-3")});
    EXPECT_EQ(names(ImageService::imageURLs(response)), (std::vector<std::string>{"from-week-1", "from-week-3"}));

    // The list is now set but empty, which differs from not being set: the week above is still
    // there and yet gives nothing.
    response.lessons = std::vector<TutorLesson>{};
    EXPECT_TRUE(ImageService::imageURLs(response).empty()) << "an empty list of its own does not fall back";
}

TEST(WeeklyImages, EverythingInOrderWithRepeatsKept) {
    API::Content::WeeklyContentResponse response = API::Content::WeeklyContentResponse::empty();
    response.lessons = std::vector<TutorLesson>{lesson("main-1"), lesson("main-2"), lesson("main-1")};
    response.welcomeLesson = lesson("welcome");
    // The answer has lessons of its own, so this week is expected to add its intro picture and not
    // its lesson.
    response.week = week("intro", {lesson("never-read")});

    // The three additional weeks cover the cases: lessons found only inside the week, lessons of
    // its own that win over those of the week, and neither.
    API::Content::AdditionalWeek fromWeek;
    fromWeek.week = week("extra-intro", {lesson("extra-from-week")});
    API::Content::AdditionalWeek own;
    own.lessons = std::vector<TutorLesson>{lesson("own-1"), lesson("")};
    own.week = week(std::nullopt, {lesson("never-read-either")});
    API::Content::AdditionalWeek nothing;
    response.additionalWeeks = std::vector<API::Content::AdditionalWeek>{fromWeek, own, nothing};

    // The answer's lessons come first, then the welcome lesson and the intro. Each additional week
    // follows with its lessons ahead of its intro, so "extra-from-week" stands before
    // "extra-intro".
    EXPECT_EQ(names(ImageService::imageURLs(response)),
              (std::vector<std::string>{"main-1", "main-2", "main-1", "welcome", "intro", "extra-from-week",
                                        "extra-intro", "own-1"}));
}

using testing_support::await;
using Scope = ImageService::PostAuthImagePrefetchScope;

// The user models hold a parsed URL, while tutors and lessons hold the address as text, so those
// builders use img() directly.
std::optional<URL> parsed(const std::string& name) { return URL::parse(img(name)); }

MiniCompletionUser completer(std::optional<std::string> picture) {
    MiniCompletionUser user;
    // All completers share one id, yet c1 and c3 are both expected, so collecting must not merge
    // them by it.
    user.id = "u";
    if (picture) user.profilePictureUrl = parsed(*picture);
    return user;
}

MiniUser person(std::optional<std::string> picture) {
    MiniUser user = MiniUser::previewSamples().front();
    user.profilePictureUrl = picture ? parsed(*picture) : std::nullopt;
    return user;
}

// The suffix tells the three pictures of a tutor apart; a course uses its name both as id and as
// picture name.
Tutor tutor(const std::string& name, std::vector<std::string> courses) {
    Tutor tutor = Tutor::previewEnglish();
    tutor.profilePictureUrl = img(name + "-small");
    tutor.largeProfilePictureUrl = img(name + "-large");
    tutor.chatBackgroundUrl = img(name + "-chat");
    std::vector<Course> list;
    for (const auto& c : courses) {
        Course course;
        course.id = c;
        course.thumbnailImageUrl = img(c);
        list.push_back(course);
    }
    tutor.courses = list;
    return tutor;
}

RewindWeek rewind(std::optional<std::string> single, std::optional<std::vector<std::string>> several) {
    RewindWeek week = RewindWeek::preview();
    week.rewindThumbnailUrl = single ? std::optional<std::string>(img(*single)) : std::nullopt;
    // Unlike the single name, these are taken as whole addresses, so that a caller can pass one
    // that does not parse.
    week.rewindThumbnailUrls = several;
    return week;
}

ExploreRegion region(std::vector<std::string> thumbnails) {
    ExploreRegion region = ExploreRegion::preview();
    region.lessons.clear();
    for (const auto& t : thumbnails) {
        MapLesson lesson = MapLesson::preview();
        // An empty name makes a lesson with no thumbnail set, which is not the same as one with an
        // empty text.
        lesson.thumbnailUrl = t.empty() ? std::optional<std::string>() : img(t);
        region.lessons.push_back(lesson);
    }
    return region;
}

// A snapshot that reaches every group, each with what sets it apart.
AccountData fullSnapshot() {
    AccountData account = AccountData::preview();
    account.tutors = {tutor("ana", {"course-a1", "course-a2"}), tutor("bo", {})};
    // With its courses, small picture and chat background gone, the second tutor is left with
    // "bo-large" as its one expected entry.
    account.tutors[1].courses.reset();
    account.tutors[1].profilePictureUrl = "";  // no small picture, the large one still counts
    account.tutors[1].chatBackgroundUrl.reset();

    TutorLesson withCompleters = lesson("week-lesson-1");
    LessonCompletions completions;
    // Only c1 and c3 of these are expected among the avatars. The completer without a picture is
    // passed over, and c4 and c5 are left out.
    completions.users = {completer("c1"), completer(std::nullopt), completer("c3"), completer("c4"), completer("c5")};
    withCompleters.completions = completions;
    account.currentWeek.lessons = std::vector<TutorLesson>{withCompleters, lesson("week-lesson-2")};
    account.currentWeek.welcomeLesson = lesson("welcome");
    TutorWeek week = TutorWeek::preview();
    week.introImageUrl = img("week-intro");
    account.currentWeek.week = week;

    API::Lessons::LessonsFeedResponse feed;
    // Ten lessons, of which the first six are expected. The second has no tutor, and
    // "feed-tutor-7" does not move up to fill the gap.
    for (int i = 1; i <= 10; ++i)
        feed.lessons.push_back(
            lesson("feed-" + std::to_string(i),
                   i == 2 ? std::nullopt : std::optional<std::string>("feed-tutor-" + std::to_string(i))));
    account.feed = feed;

    // In the first week the list wins over the single address, and its broken entry is dropped.
    // The second has an empty list and falls back to the single one. The third has neither and
    // adds nothing.
    account.rewindFirstPage.weeks = {
        rewind("rewind-1-single", std::vector<std::string>{img("rewind-1-a"), "http://[broken"}),
        rewind("rewind-2-single", std::vector<std::string>{}),
        rewind(std::nullopt, std::nullopt),
    };
    // "map-3" is expected although it is third in its region, because the lesson before it has no
    // thumbnail; "map-6", third behind two that have one, is not.
    account.exploreRegions =
        std::vector<ExploreRegion>{region({"map-1", "", "map-3"}), region({"map-4", "map-5", "map-6"})};
    account.communityActivity.users.clear();
    // Twelve people, the fourth without a picture. The expected avatars end at "person-10", so
    // "person-11" does not make up for the missing one.
    for (int i = 1; i <= 12; ++i)
        account.communityActivity.users.push_back(
            person(i == 4 ? std::nullopt : std::optional<std::string>("person-" + std::to_string(i))));
    return account;
}

// Order matters, since the test compares whole lists: the tutors one after the other, the weekly
// content, then the feed's thumbnails, and after all of those the pictures of the feed's tutors.
const std::vector<std::string> kCritical = {
    "ana-small",    "ana-large",    "ana-chat",     "bo-large",     "week-lesson-1", "week-lesson-2", "welcome",
    "week-intro",   "feed-1",       "feed-2",       "feed-3",       "feed-4",        "feed-5",        "feed-6",
    "feed-tutor-1", "feed-tutor-3", "feed-tutor-4", "feed-tutor-5", "feed-tutor-6",
};
// Course pictures come last here, after the rewinds and the maps, although the tutors they belong
// to head the critical list.
const std::vector<std::string> kNonCriticalPrimary = {
    "rewind-1-a", "rewind-2-single", "map-1", "map-3", "map-4", "map-5", "course-a1", "course-a2",
};
// The completers of the weekly lessons stand before the people of the community activity.
const std::vector<std::string> kAvatars = {
    "c1",       "c3",       "person-1", "person-2", "person-3",  "person-5",
    "person-6", "person-7", "person-8", "person-9", "person-10",
};

// The first list is taken by value, so the constants stay as they are while the copy grows.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PostAuthImages, EachScopeCollectsItsGroupsInOrder) {
    const AccountData account = fullSnapshot();
    struct Case {
        Scope scope;
        std::vector<std::string> primary;
        std::vector<std::string> avatars;
    };
    // The critical scope has no avatars at all; they come with the non-critical one and with both
    // together.
    const Case cases[] = {
        {Scope::all, joined(kCritical, kNonCriticalPrimary), kAvatars},
        {Scope::critical, kCritical, {}},
        {Scope::nonCritical, kNonCriticalPrimary, kAvatars},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        const auto images = ImageService::postAuthImages(account, c.scope);
        EXPECT_EQ(names(images.primary), c.primary);
        EXPECT_EQ(names(images.avatars), c.avatars);
    }
}

TEST(PostAuthImages, ARepeatedAddressStandsTwice) {
    AccountData account = AccountData::preview();
    account.tutors = {tutor("same", {}), tutor("same", {})};
    // Emptied so that no weekly picture can join the six tutor entries. The second tutor repeats
    // the addresses of the first, and nothing is merged.
    account.currentWeek = API::Content::WeeklyContentResponse::empty();
    EXPECT_EQ(
        names(ImageService::postAuthImages(account, Scope::critical).primary),
        (std::vector<std::string>{"same-small", "same-large", "same-chat", "same-small", "same-large", "same-chat"}));
}

// Runs prefetches for real: pictures are served locally, and the helpers ask each of the two
// caches separately, so a test can tell where a download was stored and where it was not.
class PostAuthPrefetch : public ::testing::Test, protected testing_support::ImageServiceFixture {
protected:
    // Sets up the route before handing out the address, so that a prefetch finds a picture there.
    std::optional<URL> served(const QString& path) {
        server.setRoute("GET", path, testing_support::pictureResponse());
        return URL::parse(server.url(path).toString().toStdString());
    }
    bool inShared(ImageService& service, const QString& path) {
        // Entries are filed under the key that ImageManager makes from the address, so the lookup
        // has to build the same key.
        return service.imageManager().cache().diskImageDataExists(ImageManager::cacheKey(server.url(path)));
    }
    bool inSecondary(ImageService& service, const QString& path) {
        return service.secondaryCache().diskImageDataExists(ImageManager::cacheKey(server.url(path)));
    }
    // Clears the groups that fullSnapshot fills, so that a test has just the pictures it adds
    // itself. The first test below relies on this in all three scopes.
    static AccountData empty() {
        AccountData account = AccountData::preview();
        account.tutors.clear();
        account.currentWeek = API::Content::WeeklyContentResponse::empty();
        account.feed.reset();
        account.exploreRegions.reset();
        account.rewindFirstPage = RewindWeeksResponse::empty();
        account.communityActivity.users.clear();
        return account;
    }
};

TEST_F(PostAuthPrefetch, NothingToFetchSendsNothing) {
    auto service = makeService();
    // The awaits must also finish with nothing to download, or the test would not get past this
    // loop.
    for (Scope scope : {Scope::all, Scope::critical, Scope::nonCritical})
        await(service->prefetchPostAuthImages(empty(), scope));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PostAuthPrefetch, PicturesGoToTheSharedCacheAndAvatarsToTheSecondary) {
    AccountData account = empty();
    Tutor teacher = Tutor::previewEnglish();
    teacher.profilePictureUrl = served("/tutor.png")->absoluteString();
    // The sample tutor's other pictures are removed, which leaves one address that the server
    // knows.
    teacher.largeProfilePictureUrl.reset();
    teacher.chatBackgroundUrl.reset();
    teacher.courses.reset();
    account.tutors = {teacher};
    MiniUser friendly = MiniUser::previewSamples().front();
    friendly.profilePictureUrl = served("/friend.png");
    account.communityActivity.users = {friendly};
    auto service = makeService();

    await(service->prefetchPostAuthImages(account, Scope::critical));
    EXPECT_TRUE(inShared(*service, "/tutor.png"));
    // The prefetch has been awaited, so a request for the avatar would already have been counted.
    EXPECT_EQ(requestsFor("/friend.png"), 0u) << "avatars are not critical";

    await(service->prefetchPostAuthImages(account, Scope::nonCritical));
    // Still the single request of the critical run: the second scope does not collect tutor
    // pictures, though the account is the same.
    EXPECT_EQ(requestsFor("/tutor.png"), 1u);
    EXPECT_TRUE(inSecondary(*service, "/friend.png"));
    EXPECT_FALSE(inShared(*service, "/friend.png"));

    // Only avatars: the secondary cache alone is asked, and a failed download stays inside.
    AccountData avatarsOnly = empty();
    MiniUser broken = friendly;
    server.setRoute("GET", "/gone.png", ServiceDouble::Response::empty(404));
    broken.profilePictureUrl = URL::parse(server.url("/gone.png").toString().toStdString());
    avatarsOnly.communityActivity.users = {broken};
    await(service->prefetchPostAuthImages(avatarsOnly, Scope::all));
    // The await returns normally after the 404, the address was asked for once, and nothing was
    // stored for it.
    EXPECT_EQ(requestsFor("/gone.png"), 1u);
    EXPECT_FALSE(inSecondary(*service, "/gone.png"));
}

}  // namespace
}  // namespace weekly_images_tests
