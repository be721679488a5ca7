#include "Services/AuthService/SystemBrowser.hpp"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "Foundation/Console.hpp"

namespace {

// Qt's own test for a sandbox whose addresses only the desktop portal can open.
bool portalOpensAddresses() {
    return QFile::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
}

}  // namespace

SystemBrowser& SystemBrowser::shared() {
    static SystemBrowser* const browser = new SystemBrowser();
    return *browser;
}

bool SystemBrowser::install() {
    if (portalOpensAddresses()) return false;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &shared(), "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &shared(), "open");
    return true;
}

QString SystemBrowser::opener() const { return QStandardPaths::findExecutable(openerName_); }

void SystemBrowser::open(const QUrl& url) {
    const QString program = opener();
    if (program.isEmpty()) {
        // Later, as every other outcome: the caller has not finished its own call yet.
        QTimer::singleShot(0, this, [this, url] { fail(url, "is not installed"); });
        return;
    }
    auto* process = new QProcess(this);
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // Its words name the address: they stay unread.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // a crash ends in finished
        fail(url, "could not be started");
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, url](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit) fail(url, "stopped");
        else if (code != 0) fail(url, "found no browser");
        process->deleteLater();
    });
    process->start();
}

void SystemBrowser::fail(const QUrl& url, const char* why) {
    Console::print("The web browser could not be opened: " + openerName_.toStdString() + " " + why);
    emit openFailed(url);
}

#include "moc_SystemBrowser.cpp"
