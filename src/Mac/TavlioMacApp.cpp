#include "Mac/TavlioMacApp.hpp"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QTimer>

#include "API/APIClient.hpp"
#include "Config/Process.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"

TavlioMacApp::TavlioMacApp(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Tavlio Desktop");
    parser.addHelpOption();
    QCommandLineOption localServer("local-server", "Send service requests to this https or loopback URL.", "url");
    QCommandLineOption smoke("smoke-test", "Start, print the runtime and quit.");
    parser.addOption(localServer);
    parser.addOption(smoke);
    parser.process(arguments);

    if (parser.isSet(localServer)) {
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(parser.value(localServer));
    }
    smokeTest_ = parser.isSet(smoke);
    Console::print("Tavlio " + Version::current() + " (runtime " + std::string(rawValue(Process::runtime())) + ", env " +
                   std::string(rawValue(Process::env())) + ")");
}

int TavlioMacApp::run() {
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Tavlio/Mac/qml/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    if (smokeTest_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return QGuiApplication::exec();
}
