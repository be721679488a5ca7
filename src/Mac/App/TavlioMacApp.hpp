#pragma once

#include <memory>

#include <QString>
#include <QStringList>

class QIcon;
class QQmlEngine;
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

    // The look every window shares (style, dark palette, fonts); call before any window.
    static void prepareInterface();
    // The app's icon, which every window shows.
    static QIcon applicationIcon();
    // What every engine of the application needs: the shell's modules and image providers.
    static void prepareEngine(QQmlEngine& engine);
    // The interface language for the user's languages (the platform's order): the first that
    // the application has texts for, else English.
    static QString interfaceLanguage(const QStringList& uiLanguages);
    // Why --preview with this name cannot open, or nothing when it can: previews show only
    // under the previews runtime, and only the names PreviewSamples lists.
    static QString previewRefusal(const QString& name, bool previewsRuntime);

private:
    std::unique_ptr<SingleInstance::Server> instanceServer_;
    bool smokeTest_ = false;
    QString screenshotPath_;
    QString preview_;
};
