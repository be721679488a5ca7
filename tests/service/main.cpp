// tavlio-service: serves a fixture directory on loopback, so the app can run against a local
// service without the network.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "Foundation/Console.hpp"
#include "service/DemoData.hpp"
#include "service/IdentityDouble.hpp"
#include "service/ServiceDouble.hpp"

// Returns 2 for a wrong argument count or port, 1 when preparing, loading fixtures, setting aside
// unreadable identities or listening fails, and 0 after a successful --prepare-demo. Otherwise the
// result is that of the event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavlio-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a fixture directory (with its manifest.json) on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringList{QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Port to listen on (0 picks a free one)."),
                                        QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption quietOption(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Do not print each request."));
    const QCommandLineOption prepareOption(
        QStringLiteral("prepare-demo"),
        QStringLiteral("Prepare the demo data of the fixture directory (the build does) and quit."));
    parser.addOption(portOption);
    parser.addOption(quietOption);
    const QCommandLineOption stateOption(
        QStringLiteral("state"),
        QStringLiteral("Keep the identities that signed in (accounts and their tokens) in this file across runs."),
        QStringLiteral("file"));
    parser.addOption(prepareOption);
    parser.addOption(stateOption);
    parser.addPositionalArgument(QStringLiteral("fixtures"), QStringLiteral("The fixture directory."));
    // process() ends the program itself for --help and for an option it doesn't know, so the code
    // below sees a command line that parsed.
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1) {
        Console::print(parser.helpText().toStdString());
        return 2;
    }
    // Preparing returns before the port is looked at and before any service exists, so it needs no
    // free port.
    if (parser.isSet(prepareOption)) {
        QString failure;
        if (DemoData::prepare(arguments.first(), &failure)) return 0;
        Console::print("tavlio-service: " + failure.toStdString());
        return 1;
    }
    bool portIsNumber = false;
    const uint port = parser.value(portOption).toUInt(&portIsNumber);
    // toUInt() clears the flag for text such as "abc" or "-1". The upper bound keeps the later
    // cast to quint16 exact: 65536 would become 0, which picks a free port.
    if (!portIsNumber || port > 65535) {
        Console::print("tavlio-service: the port must be a number from 0 to 65535");
        return 2;
    }

    ServiceDouble service;
    QString error;
    if (!service.loadFixtures(arguments.first(), &error)) {
        Console::print("tavlio-service: " + error.toStdString());
        return 1;
    }
    // The generated demo data (the build's fixtures/): the feed with its pictures, completions
    // and recorded answers, all at the double's own address.
    const QDir fixtures(arguments.first());
    // Demo data is optional, unlike the manifest: without a feed the step is skipped, and a failed
    // install is printed while the service goes on.
    if (fixtures.exists(QStringLiteral("lessons_feed.json")) && !DemoData::install(service, fixtures.path(), &error))
        Console::print("tavlio-service: no demo data: " + error.toStdString());
    // The sign-in side: the identity service, the providers' pages and the Apple callback.
    IdentityDouble identity(service);
    if (parser.isSet(stateOption) && !identity.keepStateIn(parser.value(stateOption))) {
        // Kept aside, not lost; the demo starts with nobody signed in.
        const QString state = parser.value(stateOption);
        // For example, "ids.json" is moved to "ids.json.corrupted".
        const QString aside = state + QStringLiteral(".corrupted");
        // QFile::rename() does not overwrite, so a copy set aside by an earlier run has to go
        // first.
        QFile::remove(aside);
        // The order matters: the second keepStateIn() runs only once the unreadable file has left
        // that path, and so starts a new one.
        const bool kept = QFile::rename(state, aside) && identity.keepStateIn(state);
        Console::print("tavlio-service: the identities in " + state.toStdString() + " could not be read" +
                       (kept ? "; kept aside as " + aside.toStdString() : std::string()));
        if (!kept) return 1;
    }
    // Listening comes after the routes and the sign-in side are set up, so the first request
    // already finds them.
    if (!service.listen(quint16(port))) {
        Console::print("tavlio-service: cannot listen on 127.0.0.1:" + std::to_string(port));
        return 1;
    }
    if (!parser.isSet(quietOption)) {
        // The signal carries an index into requests(), which is looked up when the request is
        // printed.
        QObject::connect(&service, &ServiceDouble::requestReceived, &service, [&service](int index) {
            const auto& request = service.requests()[std::size_t(index)];
            std::string line = request.method.toStdString() + " " + request.path.toStdString();
            if (!request.rawQuery.isEmpty()) line += "?" + request.rawQuery.toStdString();
            Console::print(line);
        });
    }
    // The address is read after listen(), so with port 0 it shows the port that was really bound.
    Console::print("tavlio-service: serving " + arguments.first().toStdString() + " on " +
                   service.baseUrl().toString().toStdString());
    return QCoreApplication::exec();
}
