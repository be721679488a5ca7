#pragma once

#include <memory>

#include <QString>
#include <QStringList>

namespace SingleInstance {
class Server;
}

// The application: what runs once per process before any window is shown.
class TavlioMacApp {
public:
    // Reads the runtime, applies developer options from the command line, and, unless this is
    // a design-time preview, installs the production tracker.
    explicit TavlioMacApp(const QStringList& arguments);
    ~TavlioMacApp();

    // Shows the window and runs the event loop; returns the exit code.
    int run();

private:
    std::unique_ptr<SingleInstance::Server> instanceServer_;
    bool smokeTest_ = false;
    QString screenshotPath_;
};
