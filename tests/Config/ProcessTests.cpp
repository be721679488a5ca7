/*
 * Checks how the process decides what kind of build it runs as, from a launch variable and a
 * receipt path, and how bundle identifiers and raw names are read. decideRuntime looks at the
 * variable first and falls back on the receipt rule of runtimeFromReceipt. These decisions are
 * tested as functions of their arguments; the last test alone reads and changes the process-wide
 * runtime, and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QTemporaryDir>

#include "Config/Process.hpp"

namespace process_tests {
namespace {
// Each file gets the same content, so differing results in the receipt table can come only from
// the path and from whether it exists.
std::filesystem::path touch(const QTemporaryDir& dir, const char* name) {
    std::filesystem::path path = std::filesystem::path(dir.path().toStdString()) / name;
    std::ofstream(path) << "receipt";
    return path;
}
}  // namespace

TEST(Process, RuntimeFromReceipt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto sandbox = touch(dir, "sandboxReceipt");
    const auto receipt = touch(dir, "receipt");
    // On a file system that ignores case this is the same file as the sandbox receipt. The row
    // still holds, because the path exists either way and its spelling decides.
    const auto wrongCase = touch(dir, "SandboxReceipt");
    const auto missingSandbox = std::filesystem::path(dir.path().toStdString()) / "missing" / "sandboxReceipt";
    // Existence is checked before the name: a missing sandbox receipt gives local. An existing
    // file gives testflight only for the exact name, and appstore for the other names here.
    const struct {
        const char* name;
        std::optional<std::filesystem::path> path;
        Process::Runtime expected;
    } cases[] = {
        {"no receipt path", std::nullopt, Process::Runtime::local},
        {"sandbox receipt that does not exist", missingSandbox, Process::Runtime::local},
        {"sandbox receipt", sandbox, Process::Runtime::testflight},
        {"store receipt", receipt, Process::Runtime::appstore},
        {"name differing in case", wrongCase, Process::Runtime::appstore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Process::runtimeFromReceipt(c.path), c.expected);
    }
}

TEST(Process, PreviewsComeOnlyFromTheLaunchVariable) {
    QTemporaryDir dir;
    const auto receipt = touch(dir, "receipt");
    // The variable counts only when it is exactly "previews". Other text, a different case or an
    // empty value is treated as unset, so an empty variable with an existing receipt gives
    // appstore.
    const struct {
        const char* name;
        std::optional<std::string_view> variable;
        std::optional<std::filesystem::path> receipt;
        Process::Runtime expected;
    } cases[] = {
        {"previews", "previews", std::nullopt, Process::Runtime::previews},
        {"previews wins over a receipt", "previews", receipt, Process::Runtime::previews},
        {"other case", "Previews", std::nullopt, Process::Runtime::local},
        {"other runtime name is ignored", "appstore", std::nullopt, Process::Runtime::local},
        {"empty", "", receipt, Process::Runtime::appstore},
        {"unset", std::nullopt, std::nullopt, Process::Runtime::local},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Process::decideRuntime(c.variable, c.receipt), c.expected);
    }
}

TEST(Process, AppClipTest) {
    // The match is on a dot followed by "clip" in either case, anywhere in the identifier. That is
    // why "clipboard" after a dot matches, while "myclip" and a leading "clip" without a dot do
    // not.
    const struct {
        std::optional<std::string_view> identifier;
        bool expected;
    } cases[] = {
        {std::nullopt, false},          {"app.tavlio.desktop", false},
        {"app.tavlio.ios.Clip", true},  {"app.tavlio.clip", true},
        {"app.tavlio.clipboard", true}, {"app.tavlio.myclip", false},
        {"clip.tavlio.app", false},     {"", false},
    };
    for (const auto& c : cases) {
        // The fallback gives the row without an identifier a readable name in a failure message,
        // distinct from the empty one.
        SCOPED_TRACE(std::string(c.identifier.value_or("<none>")));
        EXPECT_EQ(Process::isAppClipIdentifier(c.identifier), c.expected);
    }
    EXPECT_FALSE(Process::isAppClip()) << "the desktop bundle identifier is no app clip";
}

// Raw names are matched exactly in both directions of the conversion: another letter case or a
// trailing blank gives no value, not a nearest match.
TEST(Process, RawValues) {
    EXPECT_EQ(rawValue(Process::Env::prod), "prod");
    EXPECT_EQ(rawValue(Process::Env::dev), "dev");
    EXPECT_EQ(envFromRawValue("dev"), Process::Env::dev);
    EXPECT_EQ(envFromRawValue("Prod"), std::nullopt);
    const std::pair<Process::Runtime, const char*> runtimes[] = {
        {Process::Runtime::appstore, "appstore"},
        {Process::Runtime::testflight, "testflight"},
        {Process::Runtime::local, "local"},
        {Process::Runtime::previews, "previews"},
    };
    for (const auto& [runtime, raw] : runtimes) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(rawValue(runtime), raw);
        EXPECT_EQ(runtimeFromRawValue(raw), runtime);
    }
    EXPECT_EQ(runtimeFromRawValue("TestFlight"), std::nullopt);
    EXPECT_EQ(runtimeFromRawValue("previews "), std::nullopt);
}

TEST(Process, EnvIsProdAndRuntimeIsWritable) {
    EXPECT_EQ(Process::env(), Process::Env::prod);
    // Kept so that it can be restored below. The runtime is shared by the whole process, and tests
    // running later in it would otherwise see testflight.
    const auto decided = Process::runtime();
    // The test run has no receipt; ctest may launch it with or without TAVLIO_RUNTIME.
    EXPECT_TRUE(decided == Process::Runtime::local || decided == Process::Runtime::previews);
    Process::setRuntime(Process::Runtime::testflight);
    EXPECT_EQ(Process::runtime(), Process::Runtime::testflight);
    Process::setRuntime(decided);
    EXPECT_EQ(Process::runtime(), decided);
}
}  // namespace process_tests
