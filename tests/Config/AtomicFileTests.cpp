/*
 * Runs the atomic file writer and the bounded reader against real entries in a temporary folder.
 * The write tests cover what replacement does to links, permissions and a destination that cannot
 * be replaced, and whether stray files remain. The read test runs a table of entries through one
 * call and compares status, bytes and problem text.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "Config/AtomicFile.hpp"

namespace atomic_file_tests {
namespace {

// Each test gets its own folder, which is deleted with the fixture, so names can be reused between
// tests.
class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    // A file that cannot be opened yields a marker text, so it cannot be mistaken for an empty
    // file.
    static std::string contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<no such file>";
    }
    QTemporaryDir folder;
};

TEST_F(AtomicFileTest, AWriteReplacesASymbolicLinkNeverItsTarget) {
    ASSERT_TRUE(AtomicFile::write(path("target"), "the target's own"));
    std::filesystem::create_symlink(path("target").toStdString(), path("file").toStdString());
    QString error;
    ASSERT_TRUE(AtomicFile::write(path("file"), "new", &error)) << error.toStdString();
    EXPECT_FALSE(std::filesystem::is_symlink(path("file").toStdString()));
    EXPECT_EQ(contents(path("file")), "new");
    EXPECT_EQ(contents(path("target")), "the target's own");
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
    namespace fs = std::filesystem;
    // Mode 0640, set explicitly after the first write so that the second write has something
    // particular to carry over.
    const fs::perms unusual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    ASSERT_TRUE(AtomicFile::write(path("file"), "old"));
    fs::permissions(path("file").toStdString(), unusual);
    ASSERT_TRUE(AtomicFile::write(path("file"), "new"));
    EXPECT_EQ(fs::status(path("file").toStdString()).permissions(), unusual);
    EXPECT_EQ(contents(path("file")), "new");
}

TEST_F(AtomicFileTest, AWriteThatCannotReplaceLeavesWhatStoodThere) {
    // A directory with something inside cannot be replaced by a file, which forces the write to
    // fail.
    ASSERT_TRUE(QDir(folder.path()).mkpath("file/inside"));
    QString error;
    EXPECT_FALSE(AtomicFile::write(path("file"), "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path("file/inside")).isDir());
    // The filter leaves out directories, so the one named "file" is not counted and any leftover
    // would be.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 0)
        << "the temporary file is removed";
}

TEST_F(AtomicFileTest, AReadTakesOnlyARegularFileWithinItsSize) {
    using Status = AtomicFile::Contents::Status;
    ASSERT_TRUE(AtomicFile::write(path("small"), "12345678"));
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a reader
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    // The limit is inclusive: 8 bytes pass with a limit of 8 and are refused with 7.
    const struct {
        const char* name;
        qint64 maxBytes;
        Status status;
        std::string bytesOrProblem;
    } cases[] = {
        {"small", 8, Status::read, "12345678"},
        {"small", 7, Status::unusable, "it is larger than 7 bytes (8 bytes)"},
        {"absent", 8, Status::missing, ""},
        {"pipe", 8, Status::unusable, "it is not a regular file"},
        {"folder", 8, Status::unusable, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.maxBytes));
        const AtomicFile::Contents read = AtomicFile::read(path(c.name), c.maxBytes);
        EXPECT_EQ(read.status, c.status);
        // The last column holds the bytes for a successful read and the problem text otherwise. A
        // missing file reports an empty problem.
        EXPECT_EQ(c.status == Status::read ? read.bytes.toStdString() : read.problem.toStdString(), c.bytesOrProblem);
    }
}

}  // namespace
}  // namespace atomic_file_tests
