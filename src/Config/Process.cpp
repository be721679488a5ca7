/*
 * Answers three questions about the running copy: its environment, how it was installed and
 * whether it is an app clip. The installation answer starts in receiptPath() and the
 * TAVLIO_RUNTIME variable, passes through decideRuntime() and runtimeFromReceipt(), and is then
 * held in one atomic that runtime() reads and setRuntime() replaces. On macOS the first read has
 * to come after the QCoreApplication exists, since without it there is no receipt path and the
 * stored answer becomes local.
 */
#include "Config/Process.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include <QCoreApplication>
#include <QDir>

#include "Config/BuildInfo.hpp"

namespace {

std::optional<std::string_view> runtimeVariable() {
    const char* value = std::getenv("TAVLIO_RUNTIME");
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

// Created on the first read or write, once, whichever thread gets there first.
std::atomic<Process::Runtime>& runtimeStorage() {
    static std::atomic<Process::Runtime> storage{Process::decideRuntime(runtimeVariable(), Process::receiptPath())};
    return storage;
}

}  // namespace

Process::Env Process::env() { return Env::prod; }

Process::Runtime Process::runtime() { return runtimeStorage().load(std::memory_order_acquire); }

void Process::setRuntime(Runtime runtime) { runtimeStorage().store(runtime, std::memory_order_release); }

bool Process::isAppClip() {
    static const bool value = isAppClipIdentifier(std::string_view(BuildInfo::bundleIdentifier));
    return value;
}

Process::Runtime Process::runtimeFromReceipt(const std::optional<std::filesystem::path>& receiptPath) {
    if (!receiptPath) return Runtime::local;
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be examined counts as absent and
    // gives local.
    if (!std::filesystem::exists(*receiptPath, error)) return Runtime::local;
    if (receiptPath->filename() == "sandboxReceipt") return Runtime::testflight;
    return Runtime::appstore;
}

Process::Runtime Process::decideRuntime(std::optional<std::string_view> runtimeVariable,
                                        const std::optional<std::filesystem::path>& receiptPath) {
    // Screenshot tests and design work launch with TAVLIO_RUNTIME=previews: no network, samples.
    if (runtimeVariable && *runtimeVariable == rawValue(Runtime::previews)) return Runtime::previews;
    return runtimeFromReceipt(receiptPath);
}

bool Process::isAppClipIdentifier(std::optional<std::string_view> bundleIdentifier) {
    if (!bundleIdentifier) return false;
    std::string lowered(*bundleIdentifier);
    // The lambda takes unsigned char because std::tolower is undefined for negative char values,
    // which bytes above 127 can be. "com.example.App.Clip" becomes "com.example.app.clip" and
    // matches.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered.find(".clip") != std::string::npos;
}

std::optional<std::filesystem::path> Process::receiptPath() {
#if defined(Q_OS_MACOS)
    // A store installation carries its receipt in the bundle: Contents/_MASReceipt/receipt.
    if (QCoreApplication::instance() == nullptr) return std::nullopt;
    // The executable lies in Contents/MacOS, so its parent is Contents. absoluteFilePath() leaves
    // the ".." in the text, and cleanPath() below folds it away.
    const QString contents = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("..");
    return std::filesystem::path(QDir::cleanPath(contents + "/_MASReceipt/receipt").toStdString());
#else
    // Linux installations have no store receipt: every copy is a local one.
    return std::nullopt;
#endif
}

// These four free functions hand the enum's described names to the codec, so renaming an
// enumerator changes the accepted text.
std::string_view rawValue(Process::Env env) { return codec::rawValue(env); }
std::string_view rawValue(Process::Runtime runtime) { return codec::rawValue(runtime); }
std::optional<Process::Env> envFromRawValue(std::string_view raw) { return codec::enumFromRawValue<Process::Env>(raw); }
std::optional<Process::Runtime> runtimeFromRawValue(std::string_view raw) {
    return codec::enumFromRawValue<Process::Runtime>(raw);
}
