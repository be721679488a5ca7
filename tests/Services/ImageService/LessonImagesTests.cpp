/*
 * Checks which pictures prefetchLessonImages fetches for a lesson and which cache each one lands
 * in. The helpers register a route while building an address, so a test fills sample lessons with
 * addresses the double can answer, awaits the prefetch, and compares the request log with the disk
 * contents of the shared and the secondary cache. Pictures of the lesson itself belong in the
 * shared cache, those of people who completed it in the secondary one.
 */
#include <gtest/gtest.h>

#include "Foundation/URL.hpp"
#include "ImageTestSupport.hpp"
#include "Models/Lessons/TutorLesson.hpp"
#include "support/Await.hpp"

namespace lesson_images_tests {
namespace {

using testing_support::await;

class LessonImagesTest : public ::testing::Test, protected testing_support::ImageServiceFixture {
protected:
    // Every path below answers with a picture, so a request shows what was prefetched.
    QString at(const QString& path) {
        // Registering the route is a side effect of asking for the address, so no picture can be
        // forgotten on the double.
        server.setRoute("GET", path, testing_support::pictureResponse());
        return server.url(path).toString();
    }
    // Gives the same address in the form the lesson models use, and registers the route as well.
    std::optional<URL> urlAt(const QString& path) { return URL::parse(at(path).toStdString()); }

    // Without a type the use gets no term at all, which differs from a term whose type is empty.
    VocabUse keyTerm(std::optional<VocabTermType> type, std::optional<std::string> thumbnail) {
        VocabUse use;
        use.id = "use";
        if (type) {
            VocabTerm term;
            term.type = type;
            use.term = term;
        }
        use.thumbnailUrl = std::move(thumbnail);
        return use;
    }

    MiniCompletionUser completer(std::optional<URL> picture) {
        MiniCompletionUser user;
        user.id = "u";
        user.profilePictureUrl = std::move(picture);
        return user;
    }

    // Looks on disk only. The key is rebuilt from the path, so it has to match the one the service
    // derives from the address text in the lesson.
    bool inShared(ImageService& service, const QString& path) {
        return service.imageManager().cache().diskImageDataExists(ImageManager::cacheKey(server.url(path)));
    }
    bool inSecondary(ImageService& service, const QString& path) {
        return service.secondaryCache().diskImageDataExists(ImageManager::cacheKey(server.url(path)));
    }
};

TEST_F(LessonImagesTest, EverythingTheLessonShowsIsFetchedOnceIntoItsCache) {
    // The samples supply the remaining fields; each picture the test counts on is replaced below
    // by an address on the double.
    ContentItem content = ContentItem::sampleKoreanFoodShort();
    content.thumbnailUrlRaw = at("/thumb.png").toStdString();
    // The first three key terms bring one picture each. The last two, one without a thumbnail and
    // one with an empty string, must cause no request.
    content.keyTerms = std::vector<VocabUse>{
        keyTerm(VocabTermType::pattern, at("/pattern.png").toStdString()),
        keyTerm(VocabTermType::term, at("/term.png").toStdString()),
        keyTerm(std::nullopt, at("/untyped-term.png").toStdString()),  // a term without a type is a term
        keyTerm(VocabTermType::term, std::nullopt),
        keyTerm(VocabTermType::term, ""),
    };

    TutorLesson lesson = TutorLesson::preview();
    ReviewSourceLesson review;
    review.content = ContentItem::sampleOrvekWeek1Day1();
    review.content.thumbnailUrlRaw = at("/review.png").toStdString();
    lesson.reviewSourceLessons = std::vector<ReviewSourceLesson>{review};
    // Shares its picture with the content's thumbnail, so the same address comes from two sources
    // and may be requested just once.
    LessonCharacter same{"c1", "Same", "", at("/thumb.png").toStdString()};
    LessonCharacter other{"c2", "Other", "", at("/character.png").toStdString()};
    LessonCharacter none{"c3", "None", "", ""};
    lesson.characters = std::vector<LessonCharacter>{same, other, none};
    LessonCompletions completions;
    // The missing picture stands second, so the first three places yield /u1.png and /u3.png. If
    // it were not counted, /u4.png would be fetched too.
    completions.users = {completer(urlAt("/u1.png")), completer(std::nullopt), completer(urlAt("/u3.png")),
                         completer(urlAt("/u4.png")), completer(urlAt("/u5.png"))};
    lesson.completions = completions;

    auto service = makeService();
    await(service->prefetchLessonImages(lesson, content, QUrl(at("/extra.png"))));

    for (const char* path : {"/thumb.png", "/review.png", "/term.png", "/untyped-term.png", "/pattern.png",
                             "/extra.png", "/character.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(requestsFor(path), 1u) << "each address once, even when two sources give it";
        EXPECT_TRUE(inShared(*service, path));
        EXPECT_FALSE(inSecondary(*service, path));
    }
    for (const char* path : {"/u1.png", "/u3.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(requestsFor(path), 1u);
        EXPECT_TRUE(inSecondary(*service, path));
        EXPECT_FALSE(inShared(*service, path));
    }
    EXPECT_EQ(requestsFor("/u4.png") + requestsFor("/u5.png"), 0u)
        << "only the first three completers count, one without a picture among them";
    // Seven shared and two secondary pictures make nine. The total also catches requests to paths
    // the loops above do not name.
    EXPECT_EQ(server.requests().size(), 9u);
}

TEST_F(LessonImagesTest, ALessonWithNothingToShowFetchesNothingAndFailuresStayInside) {
    ContentItem content = ContentItem::sampleOrvekWeek1Day1();
    content.thumbnailUrlRaw.clear();  // a video file of its own: no still to fall back to
    ASSERT_FALSE(content.thumbnailURL());
    TutorLesson lesson = TutorLesson::preview();
    // The preview lesson may bring lists of its own, so all three are emptied to leave nothing to
    // fetch.
    lesson.reviewSourceLessons.reset();
    lesson.characters.reset();
    lesson.completions.reset();
    auto service = makeService();
    await(service->prefetchLessonImages(lesson, content, std::nullopt));
    EXPECT_TRUE(server.requests().empty());

    server.setRoute("GET", "/broken.png", ServiceDouble::Response::empty(500));
    // A failure inside would be rethrown by await and fail the test, so reaching the next line is
    // itself a check.
    await(service->prefetchLessonImages(lesson, content, server.url("/broken.png")));  // never throws
    EXPECT_EQ(requestsFor("/broken.png"), 1u);
    EXPECT_FALSE(inShared(*service, "/broken.png"));
}

}  // namespace
}  // namespace lesson_images_tests
