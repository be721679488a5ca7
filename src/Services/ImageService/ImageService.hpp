#pragma once

// The application's one image service: three prefetch channels over the image loader (the
// shared manager with its default cache, the "onboarding_thumbnails" cache and the bounded
// "secondary" cache), single loads and cache probes, video first-frame thumbnails, and the
// user's profile picture kept in a small file across launches. Main thread only, apart from the
// video decoding it hands to worker threads.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QUrl>
#ifndef Q_MOC_RUN  // moc cannot read the coroutine headers
#include <qcoro6/qcoro/qcorotask.h>
#endif

#include "Services/ImageService/ImageCache.hpp"
#include "Services/ImageService/ImageManager.hpp"
#include "Services/ImageService/ImagePrefetcher.hpp"

class ImageDownloader;
class URL;
struct ContentItem;
struct TutorLesson;
struct AccountData;
namespace API::Content {
struct WeeklyContentResponse;
}

// A video opened for its thumbnail, kept by its address text for the service's lifetime.
struct VideoAsset {
    QUrl url;
};

// Where a service keeps its files and what it loads through.
struct ImageServiceOptions {
    QString cacheRoot;      // folder of the named caches; empty: the application's cache folder
    QString dataDirectory;  // folder of the saved-data file; empty: the application's data folder
    // The manager of ordinary images; none: the loader's shared manager. A service made
    // with its own cache root gets its own default cache there.
    ImageManager* imageManager = nullptr;
    ImageDownloader* downloader = nullptr;  // none: the shared downloader
};

class ImageService : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxConcurrentDownloads = 20;
    static constexpr int kImagePrefetchConcurrency = 20;
    static constexpr qint64 kSecondaryMaxMemoryCost = 10485760;
    static constexpr qint64 kSecondaryMaxDiskSize = 78643200;
    static constexpr std::chrono::seconds kSecondaryMaxDiskAge{259200};
    // The saved-data file's name, spelled as the files already stored spell it.
    static constexpr const char* kLocalFileName = "imageserivce";

    // The one instance, made on first use.
    static ImageService& shared();

    explicit ImageService(ImageServiceOptions options = ImageServiceOptions(), QObject* parent = nullptr);
    ~ImageService() override;

    ImageManager& imageManager() { return *imageManager_; }
    ImagePrefetcher& imagePrefetcher();
    ImageCache& onboardingCache() { return *onboardingCache_; }
    ImageManager& onboardingImageManager();
    ImagePrefetcher& onboardingPrefetcher();
    bool hasOnboardingPrefetcher() const { return onboardingPrefetcher_ != nullptr; }
    ImageCache& secondaryCache() { return *secondaryCache_; }
    ImageManager& secondaryImageManager();
    ImagePrefetcher& secondaryPrefetcher();

    // Onboarding thumbnails.
    void prefetchOnboardingThumbnails(std::vector<QUrl> urls);
    QCoro::Task<void> prefetchOnboardingThumbnailsAsync(std::vector<QUrl> urls);
    QCoro::Task<QImage> loadOnboardingThumbnail(QUrl url);  // throws the loader's error
    void clearOnboardingCache();
    void clearSecondaryCache();

    // Prefetching and loading.
    void prefetchImages(std::vector<QUrl> urls);
    void prefetchSecondaryImages(std::vector<QUrl> urls);
    // The number of addresses that did not load; a slow or lossy run of at least five is
    // reported to the crash-reporting client.
    QCoro::Task<int> prefetchImagesAsync(std::vector<QUrl> urls);
    QCoro::Task<void> prefetchSecondaryImagesAsync(std::vector<QUrl> urls);
    QCoro::Task<QImage> loadImage(QUrl url);  // throws the loader's error unchanged
    bool isImageInMemoryCache(const QUrl& url);
    std::optional<QImage> memoryCachedImage(const QUrl& url);
    // The avatars of the first ten users (their profile-picture addresses, absent where a user
    // has none) that the secondary cache does not hold on disk yet.
    QCoro::Task<void> prefetchUserAvatars(std::vector<std::optional<QUrl>> profilePictureUrls);
    QCoro::Task<void> loadProfileImageIfNeeded(QUrl url);
    // The images a lesson is about to show: the content's thumbnail, its review sources',
    // its key terms' and patterns', the extra address and the characters' pictures into the
    // shared cache, each once; the first three completers' avatars into the secondary cache.
    // Both prefetches run side by side.
    QCoro::Task<void> prefetchLessonImages(TutorLesson lesson, ContentItem content, std::optional<QUrl> extraUrl);
    // The images of a week's answer, repeats kept: its lessons' thumbnails (its own list, else
    // its week's), the welcome lesson's, the week's intro image, then the same for each
    // further week.
    static std::vector<QUrl> imageURLs(const API::Content::WeeklyContentResponse& response);

    // What the first screens after sign-in show: the critical images (tutors' pictures, the
    // current week, the first six feed lessons and their tutors) and the others (rewind weeks,
    // five map lessons, three completers per lesson of the week, ten community members,
    // courses).
    enum class PostAuthImagePrefetchScope { all, critical, nonCritical };
    struct PostAuthImages {
        std::vector<QUrl> primary;  // into the shared cache
        std::vector<QUrl> avatars;  // into the secondary cache
    };
    static PostAuthImages postAuthImages(const AccountData& account, PostAuthImagePrefetchScope scope);
    // Prefetches them, the shared cache's list first and then the avatars; never fails.
    QCoro::Task<void> prefetchPostAuthImages(AccountData account, PostAuthImagePrefetchScope scope);

    // Whether a prefetch of count addresses, skipped of them lost, that took elapsedSeconds
    // is slow or lossy enough to report.
    static bool isSlowOrLossy(int count, int skipped, double elapsedSeconds);
    static void reportSlowOrLossyPrefetch(int count, int skipped, double elapsedSeconds);

    // Video thumbnails, by the address text as the caller gives it.
    std::optional<QImage> cachedVideoThumbnail(const QString& url) const;
    std::optional<QSizeF> cachedMediaSize(const QString& url) const;
    std::shared_ptr<VideoAsset> cachedVideoAsset(const QString& url);
    void prefetchVideoThumbnails(const std::vector<QString>& urls);
    QCoro::Task<void> prefetchVideoThumbnailsAsync(std::vector<QString> urls);

    // A new profile picture: the bytes (sent as JPEG, unchanged) go to the storage address the
    // service signs, the picture becomes profileImage, and the service records its read
    // address on the user's profile. Returns the profile's picture address. Every failure
    // reaches the caller; one after the transfer leaves the new picture in place.
    QCoro::Task<QUrl> uploadProfileImage(QByteArray imageData);
    // The same through the account's upload address; returns the picture's read address and
    // records nothing on the profile.
    QCoro::Task<QUrl> uploadAccountProfileImage(QByteArray imageData);

    // The user's profile picture; every assignment saves the saved-data file.
    const std::optional<QImage>& profileImage() const { return profileImage_; }
    void setProfileImage(std::optional<QImage> image);
    QString localFileLocation() const { return localFileLocation_; }
    // Writes the current picture on the next turn of the event loop.
    void saveData();
    // Restores the picture from the file; a missing or damaged file changes nothing.
    void loadData();

signals:
    void profileImageChanged();

private:
    std::shared_ptr<VideoAsset> openVideoAsset(const QString& text, const QUrl& url);
    QCoro::Task<void> generateThumbnail(std::shared_ptr<VideoAsset> asset, QString key);
    void writeSavedData();
    QCoro::Task<void> transferProfilePicture(std::string uploadUrl, QByteArray imageData);

    ImageDownloader& downloader_;
    std::unique_ptr<ImageManager> ownImageManager_;
    ImageManager* imageManager_;
    std::unique_ptr<ImagePrefetcher> imagePrefetcher_;
    std::shared_ptr<ImageCache> onboardingCache_;
    std::unique_ptr<ImageManager> onboardingImageManager_;
    std::unique_ptr<ImagePrefetcher> onboardingPrefetcher_;
    std::shared_ptr<ImageCache> secondaryCache_;
    std::unique_ptr<ImageManager> secondaryImageManager_;
    std::unique_ptr<ImagePrefetcher> secondaryPrefetcher_;
    QCache<QString, QImage> videoThumbnailCache_;
    QCache<QString, QSizeF> mediaSizeCache_;
    std::unordered_map<QString, std::shared_ptr<VideoAsset>> videoAssetCache_;
    std::mutex videoAssetLock_;
    std::optional<QImage> profileImage_;
    QString localFileLocation_;
};

// The address of a record's URL, as the loader takes it.
QUrl imageUrl(const URL& url);

// PNG bytes of an image; nothing for a null image or a failed encoding.
std::optional<QByteArray> pngData(const QImage& image);
