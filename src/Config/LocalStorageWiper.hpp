#pragma once

#include <filesystem>
#include <functional>
#include <system_error>

// Returns the application's local storage to the state of a fresh installation. Only the
// application's own data directory is emptied (QStandardPaths::AppDataLocation, where the
// impersonation file, the saved profile picture and the preference files live), never a
// folder of the user's. A complete reset also calls UserDefaults::eraseAll().
namespace LocalStorageWiper {

// Removes every entry of the application's data directory; the directory itself stays.
// Never fails: problems are printed, and one entry that cannot go does not stop the rest.
void wipeDocuments();

// Removes every file of the application's cache folder (QStandardPaths::CacheLocation: the
// downloaded pictures and recorded answers of whoever was signed in), at any depth; the folders
// stay, so the caches that write there carry on. Never fails: problems are printed.
void wipeCaches();

// The same over a given folder.
void wipeFiles(const std::filesystem::path& directory);

// Removes one entry (a directory with its contents, a link without following it).
using Remover = std::function<std::error_code(const std::filesystem::path& entry)>;
std::error_code removeEntry(const std::filesystem::path& entry);

// The same over a given directory and remover.
void wipeDirectory(const std::filesystem::path& directory, const Remover& remove = removeEntry);

}  // namespace LocalStorageWiper
