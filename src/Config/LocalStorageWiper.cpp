#include "Config/LocalStorageWiper.hpp"

#include <vector>

#include <QDir>
#include <QStandardPaths>

#include "Foundation/Console.hpp"

namespace LocalStorageWiper {

std::error_code removeEntry(const std::filesystem::path& entry) {
    std::error_code error;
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
        return;
    }
    for (const auto& entry : entries) {
        if (const std::error_code failed = remove(entry)) {
            Console::print("❌ Failed deleting " + entry.filename().string() + ": " + failed.message());
        }
    }
}

void wipeDocuments() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) return;
    // The application's own directory only: never the shared data folder or the home folder,
    // which a missing application name could otherwise resolve to.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString clean = QDir::cleanPath(data);
    if (clean == QDir::cleanPath(shared) || clean == QDir::cleanPath(QDir::homePath()) || clean == QDir::rootPath()) {
        Console::print("❌ Failed listing Documents directory: no application data directory of its own");
        return;
    }
    wipeDirectory(std::filesystem::path(clean.toStdString()));
}

}  // namespace LocalStorageWiper
