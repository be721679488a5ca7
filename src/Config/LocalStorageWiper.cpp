/*
 * Empties the application's data and cache folders. Each public wipe first asks ownFolder() for a
 * folder that is the application's alone, then hands it to a worker: wipeDirectory() removes
 * top-level entries with their contents, wipeFiles() only files and links at any depth. Both
 * workers list the paths before deleting, because removing entries under a running directory
 * iterator leaves open what it yields next.
 */
#include "Config/LocalStorageWiper.hpp"

#include <vector>

#include <QDir>
#include <QStandardPaths>

#include "Foundation/Console.hpp"

namespace LocalStorageWiper {

std::error_code removeEntry(const std::filesystem::path& entry) {
    std::error_code error;
    // The overload with an error code reports a failure instead of throwing; a path already gone
    // is no error.
    std::filesystem::remove_all(entry, error);
    return error;
}

void wipeDirectory(const std::filesystem::path& directory, const Remover& remove) {
    std::error_code error;
    // A directory that was never created holds nothing to wipe.
    if (!std::filesystem::exists(std::filesystem::symlink_status(directory, error))) return;
    std::vector<std::filesystem::path> entries;
    std::filesystem::directory_iterator iterator(directory, error);
    for (; !error && iterator != std::filesystem::directory_iterator(); iterator.increment(error)) {
        entries.push_back(iterator->path());
    }
    if (error) {
        Console::print("❌ Failed listing Documents directory: " + error.message());
        // A listing that broke off deletes nothing here, whereas wipeFiles() still removes what it
        // had listed.
        return;
    }
    for (const auto& entry : entries) {
        if (const std::error_code failed = remove(entry)) {
            Console::print("❌ Failed deleting " + entry.filename().string() + ": " + failed.message());
        }
    }
}

namespace {

// The application's own folder of a kind only: never the shared folder of that kind or the home
// folder, which a missing application name could otherwise resolve to.
QString ownFolder(QStandardPaths::StandardLocation own, QStandardPaths::StandardLocation generic) {
    const QString folder = QStandardPaths::writableLocation(own);
    if (folder.isEmpty()) return {};
    // Cleaned so that two spellings of one folder, such as "/home/a/" and "/home/a", compare equal
    // below.
    const QString clean = QDir::cleanPath(folder);
    if (clean == QDir::cleanPath(QStandardPaths::writableLocation(generic)) ||
        clean == QDir::cleanPath(QDir::homePath()) || clean == QDir::rootPath())
        return {};
    return clean;
}

}  // namespace

void wipeDocuments() {
    // Having no location at all ends quietly; the message below is for a location that ownFolder()
    // refused.
    if (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).isEmpty()) return;
    const QString folder = ownFolder(QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation);
    if (folder.isEmpty()) {
        Console::print("❌ Failed listing Documents directory: no application data directory of its own");
        return;
    }
    wipeDirectory(std::filesystem::path(folder.toStdString()));
}

void wipeFiles(const std::filesystem::path& directory) {
    std::error_code error;
    // Judges the path itself without following it, so a link in place of the folder is left alone.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(directory, error))) return;
    std::vector<std::filesystem::path> files;
    std::filesystem::recursive_directory_iterator iterator(directory, error);
    for (; !error && iterator != std::filesystem::recursive_directory_iterator(); iterator.increment(error)) {
        // is_directory() follows links, so a link to a folder passes for one; the second test
        // lists it all the same, and remove() then takes the link, not its target.
        if (!iterator->is_directory(error) || iterator->is_symlink(error)) files.push_back(iterator->path());
    }
    if (error) Console::print("❌ Failed listing Caches directory: " + error.message());
    for (const auto& file : files) {
        std::error_code failed;
        std::filesystem::remove(file, failed);
        if (failed) Console::print("❌ Failed deleting " + file.filename().string() + ": " + failed.message());
    }
}

void wipeCaches() {
    const QString folder = ownFolder(QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation);
    if (folder.isEmpty()) return;
    wipeFiles(std::filesystem::path(folder.toStdString()));
}

}  // namespace LocalStorageWiper
