/*
 * Checks both levels of ImageCache: encoded bytes in files and decoded pictures in memory. Each
 * test has its own temporary root, so no entry passes from one to another. Age is not waited for:
 * files get an earlier modification time, which is what the cache goes by when it expires or
 * evicts them. Small limits set through ImageCacheConfig let a handful of entries cross them.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Services/ImageService/ImageCache.hpp"

namespace image_cache_tests {
namespace {

// Makes a cached file look the given number of seconds old. The entry must be on disk already and
// the file must be open for its time to be set. A failed ASSERT leaves only this helper; the
// calling test goes on.
void age(const QString& path, int seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// ARGB32 takes 4 bytes a pixel, so a side of 100 costs 100 * 100 * 4 = 40,000 bytes against the
// memory limit.
QImage picture(int side) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return image;
}

TEST(ImageCache, LivesInANamedFolderUnderItsRoot) {
    QTemporaryDir root;
    ImageCache cache("secondary", root.path());
    EXPECT_EQ(cache.directory(), root.path() + "/secondary");
    EXPECT_TRUE(cache.storeOnDisk("https://a.test/x.png", "bytes"));
    EXPECT_TRUE(cache.diskPath("https://a.test/x.png").startsWith(root.path() + "/secondary/"));
    EXPECT_NE(cache.diskPath("https://a.test/x.png"), cache.diskPath("https://a.test/y.png"));
}

TEST(ImageCache, EntriesPastTheAgeLimitAreGone) {
    QTemporaryDir root;
    ImageCacheConfig config;
    config.maxDiskAge = std::chrono::seconds(3600);
    ImageCache cache("aged", root.path(), config);
    ASSERT_TRUE(cache.storeOnDisk("old", "old bytes"));
    ASSERT_TRUE(cache.storeOnDisk("fresh", "fresh bytes"));
    // 7200 seconds is past the limit of 3600, while "fresh" keeps the time at which it was
    // written.
    age(cache.diskPath("old"), 7200);
    EXPECT_FALSE(cache.diskImageDataExists("old"));
    EXPECT_EQ(cache.diskImageData("old"), std::nullopt);
    EXPECT_FALSE(QFile::exists(cache.diskPath("old"))) << "reading an expired entry removes it";
    EXPECT_EQ(cache.diskImageData("fresh"), QByteArray("fresh bytes"));

    // This entry is aged but never read, so only cleanDisk can be what removes it.
    ASSERT_TRUE(cache.storeOnDisk("later", "x"));
    age(cache.diskPath("later"), 7200);
    cache.cleanDisk();
    EXPECT_FALSE(QFile::exists(cache.diskPath("later")));
    EXPECT_TRUE(QFile::exists(cache.diskPath("fresh")));
}

TEST(ImageCache, TheOldestGoFirstWhenTheSizeLimitIsPassed) {
    QTemporaryDir root;
    ImageCacheConfig config;
    // Three entries of 1000 bytes reach the limit exactly and all stay. The fourth makes 4000, and
    // dropping "0" brings the total back to 3000.
    config.maxDiskSize = 3000;
    ImageCache cache("bounded", root.path(), config);
    for (int i = 0; i < 3; ++i) {
        const QString key = QString::number(i);
        ASSERT_TRUE(cache.storeOnDisk(key, QByteArray(1000, 'x')));
        // The entries end up 1000, 900 and 800 seconds old. Distinct times are needed, as files
        // written within the same moment would have no clear order.
        age(cache.diskPath(key), 1000 - i * 100);  // "0" is the oldest
    }
    // Asking whether an entry exists must not renew its time, or "0" would no longer be the oldest
    // when the next one is stored.
    EXPECT_TRUE(cache.diskImageDataExists("0"));
    ASSERT_TRUE(cache.storeOnDisk("3", QByteArray(1000, 'x')));
    EXPECT_FALSE(cache.diskImageDataExists("0"));
    for (const char* kept : {"1", "2", "3"}) EXPECT_TRUE(cache.diskImageDataExists(kept)) << kept;
}

TEST(ImageCache, MemoryIsBoundedByPixelCost) {
    QTemporaryDir root;
    ImageCacheConfig config;
    config.maxMemoryCost = 100 * 100 * 4 * 2;  // two 100x100 pictures
    ImageCache cache("memory", root.path(), config);
    // 300 * 300 * 4 = 360,000 bytes against a limit of 80,000: such a picture is not kept at all.
    cache.storeInMemory("huge", picture(300));
    EXPECT_FALSE(cache.imageFromMemory("huge").has_value()) << "costlier than the whole limit";
    cache.storeInMemory("a", picture(100));
    cache.storeInMemory("b", picture(100));
    // "a" and "b" fill the 80,000 bytes exactly, so a third picture forces one out. The test fixes
    // that two remain and that "c" is among them, not which of the others goes.
    cache.storeInMemory("c", picture(100));
    int kept = 0;
    for (const char* key : {"a", "b", "c"}) kept += cache.imageFromMemory(key).has_value();
    EXPECT_EQ(kept, 2);
    EXPECT_TRUE(cache.imageFromMemory("c").has_value()) << "the newest stays";
}

TEST(ImageCache, ClearsMemoryDiskOrBoth) {
    QTemporaryDir root;
    ImageCache cache("cleared", root.path());
    cache.storeInMemory("k", picture(4));
    ASSERT_TRUE(cache.storeOnDisk("k", "bytes"));
    cache.clear(ImageCacheType::memory);
    EXPECT_FALSE(cache.imageFromMemory("k").has_value());
    EXPECT_TRUE(cache.diskImageDataExists("k"));
    // Fills memory again, so that clearing the disk next can be seen to leave it alone.
    cache.storeInMemory("k", picture(4));
    cache.clear(ImageCacheType::disk);
    EXPECT_TRUE(cache.imageFromMemory("k").has_value());
    EXPECT_FALSE(cache.diskImageDataExists("k"));
    // The picture in memory outlived the disk clear, so with this write both levels hold "k"
    // before everything is cleared.
    ASSERT_TRUE(cache.storeOnDisk("k", "bytes"));
    cache.clear(ImageCacheType::all);
    EXPECT_FALSE(cache.imageFromMemory("k").has_value());
    EXPECT_FALSE(cache.diskImageDataExists("k"));
    EXPECT_TRUE(cache.storeOnDisk("k", "again")) << "a cleared cache keeps working";
}

}  // namespace
}  // namespace image_cache_tests
