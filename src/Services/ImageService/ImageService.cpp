/*
 * Wires the image channels together and offers prefetching, loading and cache probes over them.
 * The constructor picks the ordinary manager, creates the onboarding and secondary caches and
 * schedules a disk clean; the remaining managers and prefetchers are made on first use. Requests
 * then go through a channel's prefetcher or manager into its cache, and the onboarding and
 * secondary channels share downloader_. The profile picture is loaded through the ordinary channel
 * and kept in the service itself.
 */
#include "Services/ImageService/ImageService.hpp"

#include <cstdio>

#include <QBuffer>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include "Integrations/CrashReporting.hpp"
#include "Services/ImageService/ImageDownloader.hpp"
#include "Services/ImageService/ImageLoadError.hpp"

namespace {
QString orDefault(const QString& value, QStandardPaths::StandardLocation location) {
    return value.isEmpty() ? QStandardPaths::writableLocation(location) : value;
}
}  // namespace

// Encodes through an in-memory buffer that writes into bytes; a null image, or a buffer or encoder
// that fails, gives nothing rather than an empty array.
std::optional<QByteArray> pngData(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

ImageService& ImageService::shared() {
    // Allocated and never deleted, so the destructor does not run during static teardown at exit.
    static auto* service = new ImageService();
    return *service;
}

ImageService::ImageService(ImageServiceOptions options, QObject* parent)
    : QObject(parent), downloader_(options.downloader ? *options.downloader : ImageDownloader::shared()) {
    const QString cacheRoot = options.cacheRoot.isEmpty() ? ImageCache::defaultRoot() : options.cacheRoot;
    // A manager given by the caller wins and stays the caller's to keep alive. The shared one
    // serves only when neither a cache root nor a downloader is given, since it is bound to the
    // default folder and the shared downloader. Passing just a downloader, for example, makes an
    // own "default" cache under the default root that fetches through that downloader.
    if (options.imageManager) {
        imageManager_ = options.imageManager;
    } else if (options.cacheRoot.isEmpty() && !options.downloader) {
        imageManager_ = &ImageManager::shared();
    } else {
        ownImageManager_ = std::make_unique<ImageManager>(
            std::make_shared<ImageCache>(QStringLiteral("default"), cacheRoot), downloader_);
        imageManager_ = ownImageManager_.get();
    }
    // Keeps the default limits: 100 MiB in memory, seven days on disk and no disk size limit. The
    // secondary cache below is tighter, with 10 MiB in memory, 75 MiB on disk and three days.
    onboardingCache_ = std::make_shared<ImageCache>(QStringLiteral("onboarding_thumbnails"), cacheRoot);
    ImageCacheConfig secondary;
    secondary.maxMemoryCost = kSecondaryMaxMemoryCost;
    secondary.maxDiskSize = kSecondaryMaxDiskSize;
    secondary.maxDiskAge = kSecondaryMaxDiskAge;
    secondaryCache_ = std::make_shared<ImageCache>(QStringLiteral("secondary"), cacheRoot, secondary);
    // Thumbnails of at most 600 by 600 pixels; the bound stands in for eviction under memory
    // pressure.
    videoThumbnailCache_.setMaxCost(256LL * 1024 * 1024);
    mediaSizeCache_.setMaxCost(100000);
    localFileLocation_ =
        orDefault(options.dataDirectory, QStandardPaths::AppDataLocation) + '/' + QLatin1String(kLocalFileName);

    // Process-wide from here on: every download through this downloader, whoever asks.
    downloader_.setMaxConcurrentDownloads(kMaxConcurrentDownloads);
    loadData();

    // Entries that outlived their caches' limits since the last run go once the event loop
    // turns, not during start-up.
    QTimer::singleShot(0, this, [this] {
        for (ImageCache* cache : {&imageManager_->cache(), onboardingCache_.get(), secondaryCache_.get()})
            cache->cleanDisk();
    });
}

ImageService::~ImageService() = default;

ImagePrefetcher& ImageService::imagePrefetcher() {
    // The concurrency is set once, on creation, and raises the prefetcher's default of 3 to 20.
    // The onboarding and secondary prefetchers keep the default.
    if (!imagePrefetcher_) {
        imagePrefetcher_ = std::make_unique<ImagePrefetcher>(*imageManager_);
        imagePrefetcher_->setMaxConcurrentPrefetchCount(kImagePrefetchConcurrency);
    }
    return *imagePrefetcher_;
}

ImageManager& ImageService::onboardingImageManager() {
    if (!onboardingImageManager_)
        onboardingImageManager_ = std::make_unique<ImageManager>(onboardingCache_, downloader_);
    return *onboardingImageManager_;
}

ImagePrefetcher& ImageService::onboardingPrefetcher() {
    // Asking for the prefetcher also creates its manager, to which it keeps a reference. The
    // manager must therefore outlive it, which the member order in the class ensures: the
    // prefetcher is declared later and destroyed first.
    if (!onboardingPrefetcher_) onboardingPrefetcher_ = std::make_unique<ImagePrefetcher>(onboardingImageManager());
    return *onboardingPrefetcher_;
}

ImageManager& ImageService::secondaryImageManager() {
    if (!secondaryImageManager_) secondaryImageManager_ = std::make_unique<ImageManager>(secondaryCache_, downloader_);
    return *secondaryImageManager_;
}

ImagePrefetcher& ImageService::secondaryPrefetcher() {
    if (!secondaryPrefetcher_) secondaryPrefetcher_ = std::make_unique<ImagePrefetcher>(secondaryImageManager());
    return *secondaryPrefetcher_;
}

// ---------------------------------------------------------------------------------------------
// Onboarding thumbnails

void ImageService::prefetchOnboardingThumbnails(std::vector<QUrl> urls) {
    onboardingPrefetcher().prefetch(std::move(urls));
}

QCoro::Task<void> ImageService::prefetchOnboardingThumbnailsAsync(std::vector<QUrl> urls) {
    // Leaves before the prefetcher is made, so an empty list does not change
    // hasOnboardingPrefetcher().
    if (urls.empty()) co_return;
    co_await onboardingPrefetcher().prefetchAsync(std::move(urls));
}

QCoro::Task<QImage> ImageService::loadOnboardingThumbnail(QUrl url) {
    LoadedImage loaded = co_await onboardingImageManager().load(url);
    if (loaded.image.isNull()) throw ImageLoadError::noImage(url);
    co_return loaded.image;
}

void ImageService::clearOnboardingCache() { onboardingCache_->clear(ImageCacheType::all); }

void ImageService::clearSecondaryCache() { secondaryCache_->clear(ImageCacheType::all); }

// ---------------------------------------------------------------------------------------------
// Prefetching and loading

void ImageService::prefetchImages(std::vector<QUrl> urls) { imagePrefetcher().prefetch(std::move(urls)); }

void ImageService::prefetchSecondaryImages(std::vector<QUrl> urls) { secondaryPrefetcher().prefetch(std::move(urls)); }

bool ImageService::isSlowOrLossy(int count, int skipped, double elapsedSeconds) {
    const double ratio = count > 0 ? static_cast<double>(skipped) / static_cast<double>(count) : 0.0;
    // Both limits are strict and runs under five addresses never count. Of 8 addresses, 2 skipped
    // is exactly 0.25 and passes as fine; 3 skipped is 0.375 and is reported. A run of 4 that
    // loses all of them is not.
    return count >= 5 && (elapsedSeconds > 8.0 || ratio > 0.25);
}

void ImageService::reportSlowOrLossyPrefetch(int count, int skipped, double elapsedSeconds) {
    char elapsed[64];
    std::snprintf(elapsed, sizeof elapsed, "%.2f", elapsedSeconds);
    CrashReporting::shared().captureMessage("ImageService.prefetchImagesAsync slow or lossy", [&](CrashScope& scope) {
        scope.setTag("image_prefetch", "perf_kind");
        scope.setExtra(JSONValue(count), "url_count");
        scope.setExtra(JSONValue(skipped), "failed_count");
        scope.setExtra(JSONValue(std::string(elapsed)), "elapsed_seconds");
    });
}

QCoro::Task<int> ImageService::prefetchImagesAsync(std::vector<QUrl> urls) {
    const auto start = std::chrono::steady_clock::now();
    // Taken before the list is moved into the prefetcher, after which urls no longer tells the
    // size.
    const int count = static_cast<int>(urls.size());
    const PrefetchCounts counts = co_await imagePrefetcher().prefetchAsync(std::move(urls));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (isSlowOrLossy(count, counts.skipped, elapsed)) reportSlowOrLossyPrefetch(count, counts.skipped, elapsed);
    co_return counts.skipped;
}

QCoro::Task<void> ImageService::prefetchSecondaryImagesAsync(std::vector<QUrl> urls) {
    co_await secondaryPrefetcher().prefetchAsync(std::move(urls));
}

QCoro::Task<QImage> ImageService::loadImage(QUrl url) {
    LoadedImage loaded = co_await imageManager_->load(url);
    if (loaded.image.isNull()) throw ImageLoadError::noImage(url);
    co_return loaded.image;
}

bool ImageService::isImageInMemoryCache(const QUrl& url) { return memoryCachedImage(url).has_value(); }

std::optional<QImage> ImageService::memoryCachedImage(const QUrl& url) {
    // Looks in memory only, without touching disk or network. The key must come from cacheKey(),
    // the one load() stores under, or an image already held would not be found.
    return imageManager_->cache().imageFromMemory(ImageManager::cacheKey(url));
}

QCoro::Task<void> ImageService::prefetchUserAvatars(std::vector<std::optional<QUrl>> profilePictureUrls) {
    std::vector<QUrl> missing;
    // The limit counts users, not addresses: if three of the first ten have no picture, seven
    // addresses are checked and the eleventh user is still not reached.
    const std::size_t considered = std::min<std::size_t>(profilePictureUrls.size(), 10);
    for (std::size_t i = 0; i < considered; ++i) {
        const auto& url = profilePictureUrls[i];
        if (!url) continue;
        // Keyed as the shared manager keys addresses.
        if (!secondaryCache_->diskImageDataExists(ImageManager::cacheKey(*url))) missing.push_back(*url);
    }
    if (missing.empty()) co_return;
    co_await prefetchSecondaryImagesAsync(std::move(missing));
}

QCoro::Task<void> ImageService::loadProfileImageIfNeeded(QUrl url) {
    if (profileImage_) co_return;
    // The service may be destroyed while the load is suspended. The guarded pointer turns null
    // then, and the check after the await keeps the assignment off a dead object.
    QPointer<ImageService> self(this);
    std::optional<QImage> loaded;
    try {
        loaded = co_await loadImage(url);
    } catch (const std::exception&) {
        // A failed load becomes an empty value here, so the caller sees no exception from it.
        loaded.reset();
    }
    if (self) setProfileImage(std::move(loaded));
}

#include "moc_ImageService.cpp"
