/*
 * Drives ImageService from outside: a test gives the local server double its routes, makes a
 * service over temporary folders, awaits a load or prefetch, then judges the result by the
 * requests the double logged and by what the memory and disk caches hold. The downloader belongs
 * to the fixture, not to the service, so tests can read or change its limits while a service uses
 * it. Restart tests destroy one service before making the next over the same folders, which leaves
 * the disk as the only link between them. The prefetch report is also checked alone through static
 * functions, without a service or server.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "ImageTestSupport.hpp"
#include "Integrations/CrashReporting.hpp"
#include "Services/ImageService/ImageLoadError.hpp"
#include "support/Await.hpp"
#include "support/WaitUntil.hpp"

namespace image_service_tests {
namespace {

using testing_support::await;
using Response = ServiceDouble::Response;

// GoogleTest builds a new fixture object for each test, so the folders, request log and downloader
// limits of one test never reach the next.
class ImageServiceTest : public ::testing::Test, protected testing_support::ImageServiceFixture {};

// Awaits a load that has to fail and hands back the kind of its ImageLoadError. Any other
// exception type passes through and fails the test by itself. After an unexpected success the
// returned noImage is just a filler: ADD_FAILURE has already failed the test, so callers may
// ignore the result and still have the failure checked.
ImageLoadError::Kind failureOf(QCoro::Task<QImage> task) {
    try {
        await(std::move(task));
    } catch (const ImageLoadError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the load did not fail";
    return ImageLoadError::Kind::noImage;
}

TEST_F(ImageServiceTest, CreationSetsTheDownloadLimitAndTheCacheConfigurations) {
    // Starts from a value other than 20, so the 20 read back below can only come from creating the
    // service.
    downloader->setMaxConcurrentDownloads(3);
    auto service = makeService();
    EXPECT_EQ(downloader->maxConcurrentDownloads(), 20);
    EXPECT_EQ(service->imagePrefetcher().maxConcurrentPrefetchCount(), 20);
    // Two calls have to give the same object; a getter that built a new prefetcher each time would
    // fail here.
    EXPECT_EQ(&service->imagePrefetcher(), &service->imagePrefetcher());
    EXPECT_EQ(service->onboardingPrefetcher().maxConcurrentPrefetchCount(),
              ImagePrefetcher::kDefaultMaxConcurrentPrefetchCount);
    EXPECT_EQ(service->secondaryPrefetcher().maxConcurrentPrefetchCount(),
              ImagePrefetcher::kDefaultMaxConcurrentPrefetchCount);
    // The prefetcher has to fill the very cache object the service exposes, or clearing and
    // inspecting secondaryCache() would miss what was prefetched.
    EXPECT_EQ(&service->secondaryPrefetcher().manager().cache(), &service->secondaryCache());

    const ImageCacheConfig& secondary = service->secondaryCache().config();
    // 10485760 is 10 × 1024 × 1024, 78643200 is 75 × 1024 × 1024, and 259200 is 3 × 86400, the
    // seconds in three days; the sweep test further down relies on that age.
    EXPECT_EQ(secondary.maxMemoryCost, 10485760);
    EXPECT_EQ(secondary.maxDiskSize, 78643200);
    EXPECT_EQ(secondary.maxDiskAge.count(), 259200);
    EXPECT_EQ(service->secondaryCache().name(), "secondary");
    EXPECT_EQ(service->onboardingCache().name(), "onboarding_thumbnails");
    // Compared with a default-constructed config rather than a number, so the check follows the
    // default if it changes.
    EXPECT_EQ(service->onboardingCache().config().maxDiskSize, ImageCacheConfig{}.maxDiskSize);
}

// Asks for 25 pictures, five more than the limit, and delays each answer so that the downloads
// overlap long enough for the peak to be seen.
TEST_F(ImageServiceTest, AtMostTwentyDownloadsRunAtOnce) {
    auto service = makeService();
    std::vector<QUrl> urls;
    for (int i = 0; i < 25; ++i) {
        const QString path = QStringLiteral("/slow/%1.png").arg(i);
        server.setRoute("GET", path, testing_support::pictureResponse().withDelay(400));
        urls.push_back(server.url(path));
    }
    int mostAtOnce = 0;
    // The task begins to run at the call, not at the await, so downloads are under way while the
    // loop below samples them. It is kept in a variable so its result can be awaited afterwards.
    auto running = service->prefetchImagesAsync(urls);
    testing_support::waitUntil(
        [&] {
            // The running count rises and falls, so the highest value seen at any poll is kept.
            mostAtOnce = std::max(mostAtOnce, downloader->runningDownloads());
            // Both conditions are needed: the running count is also 0 before the first download
            // starts, and the last request arrives while its download is still running.
            return server.requests().size() == urls.size() && downloader->runningDownloads() == 0;
        },
        15000);
    // Equality checks both sides: 21 would break the limit, and 19 would mean that slots were left
    // unused although addresses were waiting.
    EXPECT_EQ(mostAtOnce, 20) << "twenty start at once, the other five wait for a free slot";
    EXPECT_EQ(await(std::move(running)), 0);
    EXPECT_EQ(server.requests().size(), 25u);
}

TEST_F(ImageServiceTest, ALowerLimitHoldsToo) {
    auto service = makeService();
    // Has to come after makeService(), because creating a service sets the limit to 20 and would
    // overwrite the 2.
    downloader->setMaxConcurrentDownloads(2);
    std::vector<QUrl> urls;
    for (int i = 0; i < 5; ++i) {
        const QString path = QStringLiteral("/slow/%1.png").arg(i);
        server.setRoute("GET", path, testing_support::pictureResponse().withDelay(500));
        urls.push_back(server.url(path));
    }
    auto running = service->imagePrefetcher().prefetchAsync(urls);
    ASSERT_TRUE(server.waitForRequests(2));
    // The pause is shorter than the answers' delay of 500, so both slots are still taken when it
    // ends. Without the limit the other three requests would have arrived by then.
    testing_support::settle(250);
    EXPECT_EQ(server.requests().size(), 2u);
    // The remaining three follow as slots come free, so all five are counted in the end. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(await(std::move(running)), (PrefetchCounts{5, 0}));
}

TEST_F(ImageServiceTest, ACachedImageIsServedWithoutASecondRequest) {
    server.setRoute("GET", "/a.png", testing_support::pictureResponse(QSize(8, 6)));
    auto service = makeService();
    const QImage first = await(service->loadImage(server.url("/a.png")));
    EXPECT_EQ(first.size(), QSize(8, 6));
    EXPECT_TRUE(service->isImageInMemoryCache(server.url("/a.png")));
    // The first load was awaited to its end, so the picture is already in memory here; the request
    // count staying at 1 shows that the server was not asked again.
    const QImage second = await(service->loadImage(server.url("/a.png")));
    EXPECT_EQ(second, first);
    EXPECT_EQ(requestsFor("/a.png"), 1u);
}

TEST_F(ImageServiceTest, ConcurrentLoadsOfOneAddressShareOneDownload) {
    server.setRoute("GET", "/shared.png", testing_support::pictureResponse().withDelay(200));
    auto service = makeService();
    // Both loads are started before either is awaited, and the delayed answer keeps the first
    // download open when the second load asks for the same address. Awaiting them one after the
    // other would test the cache instead.
    auto a = service->loadImage(server.url("/shared.png"));
    auto b = service->loadImage(server.url("/shared.png"));
    EXPECT_FALSE(await(std::move(a)).isNull());
    EXPECT_FALSE(await(std::move(b)).isNull());
    EXPECT_EQ(requestsFor("/shared.png"), 1u);
}

TEST_F(ImageServiceTest, TheDiskCacheSurvivesARestart) {
    server.setRoute("GET", "/kept.png", testing_support::pictureResponse(QSize(5, 7)));
    {
        // The inner block destroys this service, and its memory cache with it, before the next one
        // is made. The fixture keeps the folders, so the file written here is still there
        // afterwards.
        auto service = makeService();
        await(service->loadImage(server.url("/kept.png")));
    }
    auto restarted = makeService();
    EXPECT_FALSE(restarted->isImageInMemoryCache(server.url("/kept.png"))) << "memory does not survive";
    const QImage image = await(restarted->loadImage(server.url("/kept.png")));
    EXPECT_EQ(image.size(), QSize(5, 7));
    // Still the one request from before the restart, so the picture came from disk; loading it
    // also put it back into memory, as the next line checks.
    EXPECT_EQ(requestsFor("/kept.png"), 1u);
    EXPECT_TRUE(restarted->isImageInMemoryCache(server.url("/kept.png")));
}

// Stores an entry, makes its file look four days old and expects the next service to delete it.
// Age is judged by the file's modification time, and four days lie beyond the limit of 259200
// seconds.
TEST_F(ImageServiceTest, ARestartSweepsOutExpiredEntries) {
    const QString key = QStringLiteral("https://cdn.test/old.png");
    {
        auto service = makeService();
        ASSERT_TRUE(service->secondaryCache().storeOnDisk(key, testing_support::encodedImage()));
        QFile file(service->secondaryCache().diskPath(key));
        // A file has to be open before its times can be set, and ReadWrite opens it without
        // emptying it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-4), QFileDevice::FileModificationTime));
    }
    auto restarted = makeService();
    const QString path = restarted->secondaryCache().diskPath(key);
    // This has to be checked before waitUntil gives the sweep time to run; afterwards the file is
    // expected to be gone.
    EXPECT_TRUE(QFile::exists(path)) << "nothing is swept during creation";
    EXPECT_TRUE(testing_support::waitUntil([&] { return !QFile::exists(path); })) << "older than three days";
}

TEST_F(ImageServiceTest, DiskFilesAreNamedByTheKeysDigest) {
    server.setRoute("GET", "/named.png", testing_support::pictureResponse());
    auto service = makeService();
    const QUrl url = server.url("/named.png?size=large");
    server.setRoute("GET", "/named.png", testing_support::pictureResponse());
    await(service->loadImage(url));
    // The key is built from the whole address, query included, while the double finds its route by
    // path alone.
    const QString path = service->imageManager().cache().diskPath(ImageManager::cacheKey(url));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The anchors demand exactly 64 lowercase hex digits, so no extension and no piece of the
    // address may show up in the name.
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression("^[0-9a-f]{64}$")));
}

// Overwrites a cached file with text and restarts, so the next load finds an entry on disk that
// does not decode. It has to fall back to the server instead of failing.
TEST_F(ImageServiceTest, ACorruptCacheFileIsDroppedAndFetchedAgain) {
    server.setRoute("GET", "/broken.png", testing_support::pictureResponse(QSize(4, 4)));
    const QUrl url = server.url("/broken.png");
    {
        auto service = makeService();
        await(service->loadImage(url));
        const QString path = service->imageManager().cache().diskPath(ImageManager::cacheKey(url));
        QFile file(path);
        // Truncate removes the old picture completely; otherwise its remaining bytes would follow
        // the text. The file is closed at the end of the block, before the second service reads
        // it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not an image at all");
    }
    auto restarted = makeService();
    const QImage image = await(restarted->loadImage(url));
    EXPECT_EQ(image.size(), QSize(4, 4));
    // One request from the first load and one after the restart.
    EXPECT_EQ(requestsFor("/broken.png"), 2u);
    const auto stored = restarted->imageManager().cache().diskImageData(ImageManager::cacheKey(url));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(QImage::fromData(*stored).isNull()) << "the good bytes replaced the broken ones";
}

TEST_F(ImageServiceTest, FailedAnswersAreNeverCached) {
    struct Case {
        const char* path;
        Response response;
        ImageLoadError::Kind kind;
        // What the server reads of one load: a picture closed on before a byte of answer is asked
        // for once more, and no more.
        std::size_t reads = 1;
    };
    // Small enough for the 10000 bytes of /huge.png to exceed it, and large enough for the other
    // bodies in the table to pass.
    downloader->setMaxBytes(4096);
    // Two rows separate checks that could hide each other. /error.png carries a real picture under
    // status 500, so it is the status that decides. The body of /huge.png would not decode either,
    // so tooLarge shows that the size is checked first.
    const std::vector<Case> cases{
        {"/missing.png", Response::empty(404), ImageLoadError::Kind::httpStatus},
        {"/error.png", Response::bytes(testing_support::encodedImage(), "image/png", 500),
         ImageLoadError::Kind::httpStatus},
        {"/huge.png", Response::bytes(QByteArray(10000, 'x'), "image/png"), ImageLoadError::Kind::tooLarge},
        {"/text.png", Response::bytes("<html>hello</html>", "text/html"), ImageLoadError::Kind::undecodable},
        {"/gone.png", Response::dropped(), ImageLoadError::Kind::transfer, 2},
    };
    auto service = makeService();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.setRoute("GET", c.path, c.response);
        const QUrl url = server.url(c.path);
        EXPECT_EQ(failureOf(service->loadImage(url)), c.kind);
        EXPECT_EQ(requestsFor(c.path), c.reads);
        EXPECT_FALSE(service->imageManager().cache().diskImageDataExists(ImageManager::cacheKey(url)));
        EXPECT_FALSE(service->isImageInMemoryCache(url));
        // Asked again, it is asked of the server again.
        const std::size_t before = requestsFor(c.path);
        // The returned kind is dropped on purpose; failureOf still fails the test if this second
        // load succeeds.
        failureOf(service->loadImage(url));
        // The count grows by the same amount as the first time, for /gone.png from 2 to 4. A
        // remembered failure would leave it unchanged.
        EXPECT_EQ(requestsFor(c.path), before + c.reads);
    }
}

TEST_F(ImageServiceTest, UnsafeAddressesAreRefusedBeforeAnythingIsSent) {
    auto service = makeService();
    // Covers a foreign host over plain http, other schemes, text that is no address and an empty
    // string. The double's log can only show that nothing reached the double, so it is the
    // unsafeUrl kind that tells a refusal from a failed transfer.
    for (const char* address : {"http://example.com/a.png", "file:///etc/passwd", "ftp://127.0.0.1/a.png",
                                "data:image/png;base64,AAAA", "javascript:alert(1)", "not a url", ""}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(failureOf(service->loadImage(QUrl(address))), ImageLoadError::Kind::unsafeUrl);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ImageServiceTest, PrefetchCountsSkippedAddresses) {
    server.setRoute("GET", "/ok.png", testing_support::pictureResponse());
    server.setRoute("GET", "/missing.png", Response::empty(404));
    auto service = makeService();
    // Of three addresses one loads, one answers 404 and one is refused unsent. The last two both
    // count as skipped and neither throws, which gives 2.
    const int skipped = await(service->prefetchImagesAsync(
        {server.url("/ok.png"), server.url("/missing.png"), QUrl("http://example.com/x.png")}));
    EXPECT_EQ(skipped, 2);
    EXPECT_TRUE(service->isImageInMemoryCache(server.url("/ok.png")));
    EXPECT_EQ(await(service->prefetchImagesAsync({})), 0);
}

// The rows pin the rule at its edges. Runs under five addresses are not reported, even with all
// four skipped or after 30 seconds. From five on, 2 of 8 skipped in exactly 8.0 seconds is still
// fine, while 3 of 10 skipped, or 8.01 seconds with none skipped, is reported.
TEST(ImagePrefetchReport, SlowOrLossyRunsOfFiveOrMore) {
    struct Case {
        int count;
        int skipped;
        double elapsed;
        bool reported;
    };
    const std::vector<Case> cases{
        {0, 0, 0.0, false}, {4, 4, 0.5, false},  {4, 0, 30.0, false}, {5, 2, 0.1, true},
        {8, 2, 8.0, false}, {20, 0, 8.01, true}, {5, 1, 1.0, false},  {10, 3, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " urls, " << c.skipped << " skipped, " << c.elapsed << " s");
        EXPECT_EQ(ImageService::isSlowOrLossy(c.count, c.skipped, c.elapsed), c.reported);
    }
}

TEST(ImagePrefetchReport, CarriesTheTagAndExtras) {
    ScopedRecordingCrashReporter reporter;
    ImageService::reportSlowOrLossyPrefetch(20, 0, 8.014);
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_EQ(reporter->events.size(), 1u);
    const auto& event = reporter->events.front();
    EXPECT_EQ(event.text, "ImageService.prefetchImagesAsync slow or lossy");
    ASSERT_EQ(event.scope.tags().size(), 1u);
    EXPECT_EQ(*event.scope.tag("perf_kind"), "image_prefetch");
    ASSERT_EQ(event.scope.extras().size(), 3u);
    EXPECT_EQ(*event.scope.extra("url_count"), JSONValue(20));
    EXPECT_EQ(*event.scope.extra("failed_count"), JSONValue(0));
    // The time travels as text with two decimals, so 8.014 becomes "8.01", while the two counts
    // stay numbers.
    EXPECT_EQ(*event.scope.extra("elapsed_seconds"), JSONValue("8.01"));
    EXPECT_FALSE(event.scope.level().has_value());
}

TEST_F(ImageServiceTest, ALossyPrefetchIsReportedAndAShortOneIsNot) {
    server.setRoute("GET", "/ok.png", testing_support::pictureResponse());
    // Declared before the service and therefore destroyed after it, so it is there to record for
    // the service's whole life.
    ScopedRecordingCrashReporter reporter;
    auto service = makeService();
    std::vector<QUrl> four;
    // These paths have no route on the double, so all four fail; four is still below the five at
    // which reporting starts.
    for (int i = 0; i < 4; ++i) four.push_back(server.url(QStringLiteral("/missing/%1.png").arg(i)));
    EXPECT_EQ(await(service->prefetchImagesAsync(four)), 4);
    EXPECT_TRUE(reporter->events.empty());

    // The queries make three different addresses out of one route, so the cache cannot merge them.
    // Two of five fail, a share of 0.4, which is reported even though the run is quick.
    std::vector<QUrl> five{server.url("/ok.png"), server.url("/ok.png?b"), server.url("/ok.png?c"),
                           server.url("/missing/a.png"), server.url("/missing/b.png")};
    EXPECT_EQ(await(service->prefetchImagesAsync(five)), 2);
    ASSERT_EQ(reporter->events.size(), 1u);
    EXPECT_EQ(*reporter->events.front().scope.extra("failed_count"), JSONValue(2));
}

TEST_F(ImageServiceTest, SecondaryImagesLandInTheSecondaryCache) {
    server.setRoute("GET", "/avatar.png", testing_support::pictureResponse());
    auto service = makeService();
    await(service->prefetchSecondaryImagesAsync({server.url("/avatar.png")}));
    const QString key = ImageManager::cacheKey(server.url("/avatar.png"));
    EXPECT_TRUE(service->secondaryCache().diskImageDataExists(key));
    // The secondary prefetch must leave no trace in the main cache, neither on disk nor, as the
    // next line checks, in memory.
    EXPECT_FALSE(service->imageManager().cache().diskImageDataExists(key));
    EXPECT_FALSE(service->isImageInMemoryCache(server.url("/avatar.png")));

    service->clearSecondaryCache();
    // Clearing has to empty disk and memory alike, and has to be done by the time the call
    // returns, since nothing is awaited here.
    EXPECT_FALSE(service->secondaryCache().diskImageDataExists(key));
    EXPECT_FALSE(service->secondaryCache().imageFromMemory(key).has_value());
}

TEST_F(ImageServiceTest, FireAndForgetPrefetchesFillTheirCaches) {
    server.setRoute("GET", "/main.png", testing_support::pictureResponse());
    server.setRoute("GET", "/second.png", testing_support::pictureResponse());
    auto service = makeService();
    service->prefetchImages({server.url("/main.png")});
    service->prefetchSecondaryImages({server.url("/second.png")});
    // These calls return no task to await, so the caches are polled until the pictures turn up.
    EXPECT_TRUE(testing_support::waitUntil([&] { return service->isImageInMemoryCache(server.url("/main.png")); }));
    EXPECT_TRUE(testing_support::waitUntil([&] {
        return service->secondaryCache().diskImageDataExists(ImageManager::cacheKey(server.url("/second.png")));
    }));
}

TEST_F(ImageServiceTest, UserAvatarsLookAtTheFirstTenAndSkipWhatIsOnDisk) {
    std::vector<std::optional<QUrl>> avatars;
    for (int i = 0; i < 15; ++i) {
        const QString path = QStringLiteral("/avatars/%1.png").arg(i);
        server.setRoute("GET", path, testing_support::pictureResponse());
        // Number 3 has no picture but still takes up one of the ten places. If it were passed
        // over, number 10 would be fetched as the tenth.
        avatars.push_back(i == 3 ? std::nullopt : std::optional<QUrl>(server.url(path)));
    }
    auto service = makeService();
    await(service->prefetchUserAvatars(avatars));
    EXPECT_EQ(server.requests().size(), 9u) << "ten users, one without a picture";
    for (const auto& request : server.requests()) {
        // For "/avatars/7.png" the leading slash makes field 0 empty, field 1 is "avatars" and
        // field 2 is "7.png"; cutting at the dot leaves 7.
        const int number = request.path.section('/', 2, 2).section('.', 0, 0).toInt();
        EXPECT_LT(number, 10);
    }
    // Empties the log so that the check below sees the second run alone.
    server.clearRequests();
    await(service->prefetchUserAvatars(avatars));
    EXPECT_TRUE(server.requests().empty()) << "all ten are on disk now";
}

TEST_F(ImageServiceTest, OnboardingThumbnailsUseTheirOwnCache) {
    auto service = makeService();
    // Comes first because the onboarding prefetcher is built on demand, and the empty list has to
    // be tried before anything else here could have built it.
    await(service->prefetchOnboardingThumbnailsAsync({}));
    EXPECT_FALSE(service->hasOnboardingPrefetcher()) << "an empty list builds nothing";

    server.setRoute("GET", "/onboarding.png", testing_support::pictureResponse(QSize(3, 3)));
    const QImage image = await(service->loadOnboardingThumbnail(server.url("/onboarding.png")));
    EXPECT_EQ(image.size(), QSize(3, 3));
    const QString key = ImageManager::cacheKey(server.url("/onboarding.png"));
    EXPECT_TRUE(service->onboardingCache().diskImageDataExists(key));
    EXPECT_FALSE(service->imageManager().cache().diskImageDataExists(key));
    service->clearOnboardingCache();
    EXPECT_FALSE(service->onboardingCache().diskImageDataExists(key));

    server.setRoute("GET", "/onboarding-missing.png", Response::empty(404));
    // Unlike a prefetch, which counts a failure and goes on, loading a single thumbnail passes the
    // error to its caller.
    EXPECT_EQ(failureOf(service->loadOnboardingThumbnail(server.url("/onboarding-missing.png"))),
              ImageLoadError::Kind::httpStatus);
}

TEST_F(ImageServiceTest, TheProfileImageLoadsOnlyWhenNoneIsHeld) {
    server.setRoute("GET", "/me.png", testing_support::pictureResponse(QSize(6, 6)));
    server.setRoute("GET", "/missing.png", Response::empty(404));
    auto service = makeService();
    // The failed load throws nothing here and leaves the place empty, so the next call still tries
    // its own address.
    await(service->loadProfileImageIfNeeded(server.url("/missing.png")));
    EXPECT_FALSE(service->profileImage().has_value()) << "a failure leaves no picture";
    await(service->loadProfileImageIfNeeded(server.url("/me.png")));
    ASSERT_TRUE(service->profileImage().has_value());
    EXPECT_EQ(service->profileImage()->size(), QSize(6, 6));
    server.clearRequests();
    await(service->loadProfileImageIfNeeded(server.url("/me.png")));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ImageServiceTest, LoadErrorsNameTheirDomain) {
    EXPECT_EQ(ImageLoadError::noImage(QUrl("https://a.test/x.png")).domain(), "ImageLoaderAsync");
    EXPECT_EQ(ImageLoadError::noImage(QUrl("https://a.test/x.png")).code(), -1);
    EXPECT_EQ(ImageLoadError::noImage(QUrl("https://a.test/x.png")).description(), "No image and no error returned");
    const auto status = ImageLoadError::httpStatus(QUrl("https://a.test/x.png?token=secret"), 404);
    // For a refused status the code is the HTTP status itself, while noImage, which has none, uses
    // -1.
    EXPECT_EQ(status.code(), 404);
    EXPECT_EQ(status.description().find("secret"), std::string::npos) << "queries never reach a message";
}

}  // namespace
}  // namespace image_service_tests
