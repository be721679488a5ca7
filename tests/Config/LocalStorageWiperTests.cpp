/*
 * Runs the wiper against real directories and checks what is left on disk and what was printed.
 * The first two tests work on the application's own data and cache locations, so each asserts that
 * the path is a test path before writing or wiping anything. The last two use a temporary
 * directory and call the lower-level directory wipe, once with a remover of their own to force an
 * error. ConsoleCapture is created just before the wipe, so its lines are those printed from then
 * on.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Config/LocalStorageWiper.hpp"
#include "support/ConsoleCapture.hpp"

namespace local_storage_wiper_tests {
namespace {

namespace fs = std::filesystem;

// The parent directory must already exist, because opening an ofstream creates the file but no
// folders, and a failed open passes silently here.
void touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Lists one level only, hidden entries included. The order of a directory_iterator is unspecified,
// so sorting is what makes comparison with a fixed vector possible.
std::vector<std::string> names(const fs::path& directory) {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(directory)) result.push_back(entry.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

TEST(LocalStorageWiper, WipesTheAppDataDirectoryOnly) {
    const fs::path data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    // ASSERT leaves the test here if the path lacks the marker that Qt's standard-paths test mode
    // puts in it, before any file is created or wiped.
    ASSERT_NE(data.string().find("qttest"), std::string::npos) << "tests never touch real data";
    fs::create_directories(data / "nested" / "deeper");
    touch(data / "impersonation.json");
    touch(data / ".hidden");
    touch(data / "nested" / "deeper" / "file");
    // Something of the user's outside the directory, reachable through a link inside it.
    QTemporaryDir outside;
    const fs::path usersFile = fs::path(outside.path().toStdString()) / "keep.txt";
    touch(usersFile);
    fs::create_symlink(usersFile, data / "link-to-users-file");
    fs::create_directory_symlink(outside.path().toStdString(), data / "link-to-users-folder");
    // Lies beside the data directory, so it would disappear if the wipe started one level too
    // high.
    const fs::path sibling = data.parent_path() / "sibling-app";
    fs::create_directories(sibling);
    touch(sibling / "other");

    ConsoleCapture console;
    LocalStorageWiper::wipeDocuments();

    EXPECT_TRUE(console.lines.empty());
    EXPECT_TRUE(fs::is_directory(data)) << "the directory itself stays";
    EXPECT_TRUE(names(data).empty());
    EXPECT_TRUE(fs::exists(usersFile)) << "links are removed, never followed";
    EXPECT_TRUE(fs::exists(sibling / "other"));
    // The wipe must not touch this folder, so the test has to remove it itself.
    fs::remove_all(sibling);
}

TEST(LocalStorageWiper, WipesEveryFileOfTheAppCachesAndKeepsTheirFolders) {
    const fs::path caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
    ASSERT_NE(caches.string().find("qttest"), std::string::npos) << "tests never touch real caches";
    fs::create_directories(caches / "images" / "secondary");
    touch(caches / "annotation-0c5131de5614b79fd6898fcd8bd182d9.m4a");
    touch(caches / "images" / "secondary" / "avatar");
    QTemporaryDir outside;
    const fs::path usersFile = fs::path(outside.path().toStdString()) / "keep.txt";
    touch(usersFile);
    fs::create_directory_symlink(outside.path().toStdString(), caches / "link-to-users-folder");

    ConsoleCapture console;
    LocalStorageWiper::wipeCaches();

    EXPECT_TRUE(console.lines.empty());
    // Both the file and the directory link are gone from the top level, while the real folder
    // stays: a link to a folder does not count as a folder to keep.
    EXPECT_EQ(names(caches), std::vector<std::string>{"images"});
    EXPECT_EQ(names(caches / "images"), std::vector<std::string>{"secondary"});
    EXPECT_TRUE(names(caches / "images" / "secondary").empty());
    EXPECT_TRUE(fs::exists(usersFile)) << "links are removed, never followed";
    fs::remove_all(caches / "images");
}

TEST(LocalStorageWiper, OneFailingEntryIsReportedAndTheRestRemoved) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    for (const char* name : {"a", "stuck", "z"}) touch(root / name);
    fs::create_directory(root / "folder");
    touch(root / "folder" / "inside");

    ConsoleCapture console;
    // The second argument replaces the removal step for each entry. "stuck" gets an error without
    // being touched; "a", "z" and "folder" go to the real removeEntry, which also has to take the
    // file inside "folder".
    LocalStorageWiper::wipeDirectory(root, [](const fs::path& entry) {
        if (entry.filename() == "stuck") return std::make_error_code(std::errc::permission_denied);
        return LocalStorageWiper::removeEntry(entry);
    });

    EXPECT_EQ(names(root), std::vector<std::string>{"stuck"});
    // Must be fatal, since the next check reads element 0.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0],
              "❌ Failed deleting stuck: " + std::make_error_code(std::errc::permission_denied).message());
}

TEST(LocalStorageWiper, EmptyMissingAndUnlistableDirectories) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    ConsoleCapture console;
    // An empty directory and one that does not exist both count as already wiped, so neither
    // prints a line.
    LocalStorageWiper::wipeDirectory(root);
    LocalStorageWiper::wipeDirectory(root / "never-created");
    EXPECT_TRUE(console.lines.empty());

    touch(root / "plain-file");
    // A plain file cannot be listed as a directory. That gives one line about the listing, and the
    // file itself is not removed. The capture was still empty before this call, so the line
    // belongs to it.
    LocalStorageWiper::wipeDirectory(root / "plain-file");
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_TRUE(console.lines[0].starts_with("❌ Failed listing Documents directory: ")) << console.lines[0];
    EXPECT_TRUE(fs::exists(root / "plain-file"));
}
}  // namespace local_storage_wiper_tests
