/*
 * Checks how the image service keeps the profile picture on disk: a base64 PNG under one key of a
 * small JSON file, which a new service instance reads back. Tests put bytes into that file before
 * makeService(), or call the setter, and then compare what the file holds. Expected writes are
 * polled for with waitUntil, while tests that expect an untouched file give the service time with
 * settle() first. The last test calls the PNG encoder without a service.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "ImageTestSupport.hpp"
#include "support/WaitUntil.hpp"

namespace saved_image_data_tests {
namespace {

class SavedImageDataTest : public ::testing::Test, protected testing_support::ImageServiceFixture {
protected:
    // Written out here and not asked of the service, so that a changed name fails the tests:
    // pictures already saved under this name would no longer be found.
    QString filePath() const { return dataDirectory.path() + QStringLiteral("/imageserivce"); }
    void writeFile(const QByteArray& bytes) {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty bytes, so polling may start before it exists.
    QByteArray readFile() const {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QJsonObject readRecord() const { return QJsonDocument::fromJson(readFile()).object(); }
};

TEST_F(SavedImageDataTest, TheFileKeepsItsHistoricName) {
    auto service = makeService();
    EXPECT_EQ(service->localFileLocation(), filePath());
}

TEST_F(SavedImageDataTest, NoFileMeansNoPictureAndNothingWritten) {
    auto service = makeService();
    testing_support::settle();
    EXPECT_FALSE(service->profileImage().has_value());
    EXPECT_FALSE(QFile::exists(filePath()));
}

TEST_F(SavedImageDataTest, APictureSurvivesARestartAsPNG) {
    {
        // The block ends this service's life, so the restarted one can get the picture from the
        // disk alone.
        auto service = makeService();
        QImage picture(7, 5, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        service->setProfileImage(picture);
        ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(filePath()); }));
    }
    const QByteArray png = QByteArray::fromBase64(readRecord().value("profileImageData").toString().toLatin1());
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    auto restarted = makeService();
    ASSERT_TRUE(restarted->profileImage().has_value());
    EXPECT_EQ(restarted->profileImage()->size(), QSize(7, 5));
    EXPECT_EQ(restarted->profileImage()->pixelColor(3, 2), QColor(Qt::green));
}

TEST_F(SavedImageDataTest, AnEmptyRecordIsRewrittenEmpty) {
    writeFile("{\"other\": 1}");
    auto service = makeService();
    EXPECT_FALSE(service->profileImage().has_value());
    ASSERT_TRUE(testing_support::waitUntil([&] { return readFile() == "{}"; }));
}

TEST_F(SavedImageDataTest, BytesThatAreNoImageAreDropped) {
    // "hello" becomes "aGVsbG8=", which is valid base64 but decodes to no image. That record is
    // reset, unlike text that is not base64 at all, which the next test expects to stay.
    writeFile(
        QJsonDocument(QJsonObject{{"profileImageData", QString::fromLatin1(QByteArray("hello").toBase64())}}).toJson());
    auto service = makeService();
    EXPECT_FALSE(service->profileImage().has_value());
    ASSERT_TRUE(testing_support::waitUntil([&] { return readFile() == "{}"; }));
}

TEST_F(SavedImageDataTest, ADamagedFileIsLeftAsItIs) {
    for (const QByteArray& damaged :
         {QByteArray("{not json"), QByteArray("[1, 2]"), QByteArray("{\"profileImageData\": 5}"),
          QByteArray("{\"profileImageData\": \"***not base64***\"}")}) {
        SCOPED_TRACE(damaged.toStdString());
        writeFile(damaged);
        auto service = makeService();
        // A rewrite could come late, so comparing at once would prove nothing.
        testing_support::settle();
        EXPECT_FALSE(service->profileImage().has_value());
        EXPECT_EQ(readFile(), damaged);
    }
}

TEST_F(SavedImageDataTest, TheLastOfQuickAssignmentsIsWhatTheFileHolds) {
    auto service = makeService();
    QImage first(2, 2, QImage::Format_ARGB32);
    first.fill(Qt::red);
    QImage second(3, 3, QImage::Format_ARGB32);
    second.fill(Qt::blue);
    int saves = 0;
    QObject::connect(service.get(), &ImageService::profileImageChanged, [&] { ++saves; });
    service->setProfileImage(first);
    service->setProfileImage(second);
    service->setProfileImage(second);
    // Counted before any waiting, so the three signals must be out by the time the setters return.
    EXPECT_EQ(saves, 3) << "every assignment saves, even of the same picture";
    ASSERT_TRUE(testing_support::waitUntil([&] { return QFile::exists(filePath()); }));
    // The file may already exist from the first save; the 3 by 3 size then tells the second
    // picture from it.
    testing_support::settle();
    const QByteArray png = QByteArray::fromBase64(readRecord().value("profileImageData").toString().toLatin1());
    EXPECT_EQ(QImage::fromData(png).size(), QSize(3, 3));

    service->setProfileImage(std::nullopt);
    ASSERT_TRUE(testing_support::waitUntil([&] { return readFile() == "{}"; }));
}

TEST(PngData, EncodesPicturesAndNothingElse) {
    EXPECT_FALSE(pngData(QImage()).has_value());
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const auto png = pngData(picture);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->startsWith("\x89PNG"));
}

}  // namespace
}  // namespace saved_image_data_tests
