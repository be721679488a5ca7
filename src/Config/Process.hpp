#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "Codec/CodingTraits.hpp"

// What every part of the application asks about the running copy: which backend environment
// the build talks to, how the copy was installed, and whether it is an app clip. A namespace
// only: it has no instances.
class Process {
public:
    enum class Env { prod, dev };
    BOOST_DESCRIBE_NESTED_ENUM(Env, prod, dev)
    enum class Runtime { appstore, testflight, local, previews };
    BOOST_DESCRIBE_NESTED_ENUM(Runtime, appstore, testflight, local, previews)

    Process() = delete;

    // Always prod in this build. Every environment-dependent value still exists in both forms
    // and its reader selects by this on each read.
    static Env env();

    // Decided once, on first read: previews when TAVLIO_RUNTIME=previews was in the
    // environment, else from the store receipt beside the installed application.
    static Runtime runtime();
    // Replaces the decided value for the rest of the process (the decision still runs first).
    static void setRuntime(Runtime runtime);

    // Whether the bundle identifier names an app clip; decided once.
    static bool isAppClip();

    // The decisions themselves, over explicit inputs.
    // The receipt rule: no receipt path or no file there gives local; a file named exactly
    // "sandboxReceipt" gives testflight; any other file gives appstore.
    static Runtime runtimeFromReceipt(const std::optional<std::filesystem::path>& receiptPath);
    // The launch rule: the value of TAVLIO_RUNTIME (absent when unset) and the receipt path.
    static Runtime decideRuntime(std::optional<std::string_view> runtimeVariable,
                                 const std::optional<std::filesystem::path>& receiptPath);
    // Lower-cased identifier contains ".clip" anywhere; no identifier answers false.
    static bool isAppClipIdentifier(std::optional<std::string_view> bundleIdentifier);
    // Where the store receipt of this installation would be; none on platforms without one.
    static std::optional<std::filesystem::path> receiptPath();
};

std::string_view rawValue(Process::Env env);
std::string_view rawValue(Process::Runtime runtime);
// Exact, case-sensitive; none for any other text.
std::optional<Process::Env> envFromRawValue(std::string_view raw);
std::optional<Process::Runtime> runtimeFromRawValue(std::string_view raw);
