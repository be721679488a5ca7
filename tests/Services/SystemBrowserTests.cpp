#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "Services/AuthService/SystemBrowser.hpp"
#include "support/WaitUntil.hpp"

namespace system_browser_tests {

using testing_support::settle;
using testing_support::waitUntil;

namespace {

// The opener's outcome, as an opener on PATH reports it: started and exited 0 is the page
// shown; a non-zero exit (xdg-open's "no method available" is 3), a crash or no opener at all
// is a failure, reported for that page. The page reaches the opener whole.
TEST(SystemBrowserTest, ReportsWhatTheOpenerMadeOfThePage) {
    struct Case {
        const char* name;
        const char* script;  // nothing: no opener of that name on PATH
        bool fails;
    };
    const Case cases[] = {
        {"shown", "exit 0", false},
        {"no method available", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3", true},
        {"crashed", "kill -SEGV $$", true},
        {"missing", nullptr, true},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.path()) + ":" + path);
    const QUrl page(QStringLiteral("http://127.0.0.1:9/o/oauth2/auth?client_id=a&state=b%20c"));
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString name = QStringLiteral("opener-%1").arg(index++);
        const QString received = folder.filePath(name + ".received");
        if (test.script) {
            QFile script(folder.filePath(name));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s' \"$1\" >'" + QFile::encodeName(received) + "'\n" + test.script + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        SystemBrowser browser;
        browser.setOpenerName(name);
        QSignalSpy failed(&browser, &SystemBrowser::openFailed);
        browser.open(page);
        EXPECT_EQ(failed.count(), 0) << "reported before the caller could listen";
        if (test.fails) {
            ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
            EXPECT_EQ(failed[0][0].toUrl(), page);
        } else {
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(received); }));
            settle(300);
            EXPECT_EQ(failed.count(), 0);
        }
        if (test.script) {
            QFile handed(received);
            ASSERT_TRUE(handed.open(QIODevice::ReadOnly));
            EXPECT_EQ(QUrl(QString::fromUtf8(handed.readAll())), page);
        }
    }
    qputenv("PATH", path);
}

}  // namespace

}  // namespace system_browser_tests
