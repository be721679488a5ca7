/*
 * Starts the application in two steps: the constructor turns command-line options into settings,
 * then run() loads the QML window and enters the event loop. The smoke-test and screenshot options
 * only leave a flag and a path behind, which run() turns into timers that quit the loop.
 */
#include "Mac/TavlioMacApp.hpp"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include "API/APIClient.hpp"
#include "Config/Process.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Tracking/Track.hpp"

TavlioMacApp::TavlioMacApp(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Tavlio Desktop");
    parser.addHelpOption();
    QCommandLineOption localServer("local-server", "Send service requests to this https or loopback URL.", "url");
    QCommandLineOption smoke("smoke-test", "Start, print the runtime and quit.");
    QCommandLineOption screenshot("screenshot", "Save a picture of the window to this PNG file and quit.", "file");
    parser.addOption(localServer);
    parser.addOption(smoke);
    parser.addOption(screenshot);
    // Ends the process itself after --help or on an unknown option, so the lines below see only
    // valid arguments.
    parser.process(arguments);

    if (parser.isSet(localServer)) {
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(parser.value(localServer));
    }
    // Before any window: the production tracker replaces the development one, except in a
    // design-time preview.
    Track::installForLaunch();
    smokeTest_ = parser.isSet(smoke);
    // An option that was not given yields an empty string, which run() takes as no picture wanted.
    screenshotPath_ = parser.value(screenshot);
    Console::print("Tavlio " + Version::current() + " (runtime " + std::string(rawValue(Process::runtime())) + ", env " +
                   std::string(rawValue(Process::env())) + ")");
}

int TavlioMacApp::run() {
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Tavlio/Mac/qml/Main.qml")));
    // A root object is missing when the QML failed to load; exit code 1 reports that instead of
    // running without a window.
    if (engine.rootObjects().isEmpty()) return 1;
    // A quit before exec() would have no effect, so it is queued to run once the loop has started.
    if (smokeTest_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    if (!screenshotPath_.isEmpty()) {
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        // Give loading screens and images a moment, as a person looking at the window would.
        QTimer::singleShot(1500, qApp, [window, path = screenshotPath_] {
            if (window) window->grabWindow().save(path);
            QCoreApplication::quit();
        });
    }
    return QGuiApplication::exec();
}
