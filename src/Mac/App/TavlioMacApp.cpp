#include "Mac/App/TavlioMacApp.hpp"

#include <cstdio>
#include <cstdlib>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSvgRenderer>
#include <QTimer>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
#include "Config/Process.hpp"
#include "Config/QtMessages.hpp"
#include "Config/ServiceScope.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"
#include "Integrations/SingleInstance.hpp"
#include "Integrations/WebAuthSession.hpp"
#include "Mac/App/PreviewSamples.hpp"
#include "Mac/App/Updater.hpp"
#include "Mac/Session/MacSessionStore.hpp"
#include "Mac/SignIn/QrCode.hpp"
#include "Mac/Ui/Colors.hpp"
#include "Mac/Ui/Fonts.hpp"
#include "Mac/Ui/ImageProviders.hpp"
#include "Mac/Ui/InputModality.hpp"
#include "Services/AuthService/AuthService.hpp"
#include "Services/AuthService/HostedIdentityService.hpp"
#include "Services/AuthService/SystemBrowser.hpp"
#include "Tracking/Track.hpp"

// The QML modules of the shell are static plugins linked into the application.
Q_IMPORT_QML_PLUGIN(Tavlio_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavlio_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tavlio_SessionPlugin)
Q_IMPORT_QML_PLUGIN(Tavlio_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tavlio_CompletionsPlugin)

namespace {

// The interface languages the application has texts for, in its own order. Its texts are
// English only: a language is listed here once its translated texts ship with the app, so dates,
// numbers and the records' localised words never speak another language than the texts around
// them.
const QStringList kLocalizations = {"en"};

// Tells the records which languages the user prefers and how to look up localised texts; they
// never ask the platform themselves.
void installLocale() {
    const QStringList languages = QLocale::system().uiLanguages();
    std::vector<std::string> preferredLanguages;
    for (const auto& language : languages) preferredLanguages.push_back(language.toStdString());
    if (!preferredLanguages.empty()) Locale::setPreferredLanguages(preferredLanguages);

    Locale::setPreferredLocalizations({TavlioMacApp::interfaceLanguage(languages).toStdString()});

    Localization::setProvider([](std::string_view key, std::string_view table) -> std::optional<std::string> {
        const QByteArray context(table.data(), static_cast<qsizetype>(table.size()));
        const QByteArray source(key.data(), static_cast<qsizetype>(key.size()));
        const QString text = QCoreApplication::translate(context.constData(), source.constData());
        if (text == QString::fromUtf8(source)) return std::nullopt;  // no translation: the caller's English text
        return text.toStdString();
    });
}

}  // namespace

QString TavlioMacApp::interfaceLanguage(const QStringList& uiLanguages) {
    for (const auto& language : uiLanguages) {
        const QLocale locale(language);
        auto match = std::find_if(kLocalizations.begin(), kLocalizations.end(), [&](const QString& candidate) {
            return QLocale(candidate).language() == locale.language();
        });
        if (match != kLocalizations.end()) return *match;
    }
    return kLocalizations.front();
}

QString TavlioMacApp::previewRefusal(const QString& name, bool previewsRuntime) {
    if (!previewsRuntime)
        return QStringLiteral("--preview shows a design-time preview, which needs the previews runtime: "
                              "run with TAVLIO_RUNTIME=previews.");
    const QStringList names = PreviewSamples::names();
    if (names.contains(name)) return {};
    return QStringLiteral("There is no preview named \"%1\". The previews are: \"%2\".")
        .arg(name, names.join(QStringLiteral("\", \"")));
}

QIcon TavlioMacApp::applicationIcon() {
    // Drawn from the app's own SVG at the sizes window managers and task switchers ask for, so
    // no icon engine plugin is needed to show it.
    QSvgRenderer renderer(QStringLiteral(":/Tavlio/App/app.tavlio.Tavlio.svg"));
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TavlioMacApp::TavlioMacApp(const QStringList& arguments) {
    QtMessages::routeThroughConsole();
    installLocale();
    QCommandLineParser parser;
    parser.setApplicationDescription("Tavlio Desktop");
    parser.addHelpOption();
    QCommandLineOption localServer("local-server", "Send service requests to this https or loopback URL.", "url");
    QCommandLineOption smoke("smoke-test", "Start, print the runtime and quit.");
    QCommandLineOption screenshot("screenshot", "Save a picture of the window to this PNG file and quit.", "file");
    QCommandLineOption preview("preview", "Show only this design-time preview (with TAVLIO_RUNTIME=previews).",
                               "name");
    parser.addOption(localServer);
    parser.addOption(smoke);
    parser.addOption(screenshot);
    parser.addOption(preview);
    parser.process(arguments);
    // Refused before anything starts, as an unknown option is.
    if (parser.isSet(preview)) {
        preview_ = parser.value(preview);
        const QString refusal = previewRefusal(preview_, Process::runtime() == Process::Runtime::previews);
        if (!refusal.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal));
            std::exit(2);
        }
    }

    if (parser.isSet(localServer)) {
        APIClient::setShouldUseLocalServer(true);
        APIClient::setLocalServerUrl(parser.value(localServer));
        // Before anything reads a folder or the keychain: a developer's server keeps its
        // sign-in, defaults and caches apart from the hosted service's.
        ServiceScope::enter(QUrl(parser.value(localServer)));
    }
    // And a design-time preview keeps what it writes apart from every real run's.
    if (Process::runtime() == Process::Runtime::previews) ServiceScope::enterPreviews();
    // The updater first, started at once on its own schedule; then the real identity service,
    // which the production tracker configures; then, before any window, the production tracker
    // replaces the development one, except in a design-time preview.
    Updater::shared().start();
    Identity::install(HostedIdentityService::shared());
    Track::installForLaunch();
    // Web pages go to the browser through an opener whose failure the sign-in can tell.
    SystemBrowser::install();
    // The way back from the browser: later launches with a "tavlio:" address offer it here, at
    // the socket of this run's service, entered above.
    instanceServer_ = std::make_unique<SingleInstance::Server>();
    if (!instanceServer_->listen()) Console::print("Another instance is running; sign-in callbacks go to it");
    // The session store and the authentication service before any window: the service client
    // has its ID token and its sign-out on a disowned account from the first request on.
    MacSessionStore::shared();
    AuthService::shared();
    smokeTest_ = parser.isSet(smoke);
    screenshotPath_ = parser.value(screenshot);
    Console::print("Tavlio " + Version::current() + " (runtime " + std::string(rawValue(Process::runtime())) +
                   ", env " + std::string(rawValue(Process::env())) + ")");
}

TavlioMacApp::~TavlioMacApp() = default;

void TavlioMacApp::prepareInterface() {
    // Once per process, before the first window: the style cannot change after QML has used it.
    static const bool prepared = [] {
        // Always dark, whatever the desktop's theme: the plain control style, and our palette for
        // the application. The style's controls read their window's palette, which each window
        // takes from the same darkPalette() as it opens.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QGuiApplication::setPalette(Palette::darkPalette());
        // Every window shows the app's icon, not the desktop's generic one.
        QGuiApplication::setWindowIcon(applicationIcon());
        Fonts::registerApplicationFonts();
        // One family for every text of the interface.
        QGuiApplication::setFont(Fonts::uiFont());
        // Watching the input from the start: made on a ring's first use, it would miss the very
        // key that moved the focus there, and the first Tab would show no ring.
        InputModality::shared();
        return true;
    }();
    (void)prepared;
}

void TavlioMacApp::prepareEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installImageProviders(engine);
    engine.addImageProvider(QStringLiteral("qrcode"), new QrCodeImageProvider);
}

int TavlioMacApp::run() {
    prepareInterface();
    QQmlApplicationEngine engine;
    prepareEngine(engine);
    if (preview_.isEmpty()) {
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlio/App/Main.qml")));
    } else {
        engine.setInitialProperties({{QStringLiteral("preview"), preview_}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavlio/App/PreviewWindow.qml")));
    }
    if (engine.rootObjects().isEmpty()) return 1;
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
