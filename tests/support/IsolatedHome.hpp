#pragma once

// Every test process keeps its settings, data and caches in a home of its own, removed when the
// process ends. Test mode alone puts them under $HOME/.qttest, which every test process of every
// executable shares: a sign-in that one test leaves there greets whichever test runs next.

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testing_support {

class IsolatedHome {
public:
    // Before the application object: paths are read from the first one asked for.
    IsolatedHome() {
        if (!home_.isValid()) {
            std::fprintf(stderr, "No temporary home for the test process: %s\n", qPrintable(home_.errorString()));
            std::exit(EXIT_FAILURE);
        }
        qputenv("HOME", home_.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
    }

    // For a process that ends without running destructors.
    void remove() { home_.remove(); }

private:
    QTemporaryDir home_{QDir::tempPath() + QStringLiteral("/tavlio-test-home-XXXXXX")};
};

}  // namespace testing_support
