#include "Config/ServiceScope.hpp"

#include <QCoreApplication>

#include "Config/Constants.hpp"

namespace ServiceScope {

namespace {

QString& current() {
    static QString value;
    return value;
}

// Letters, digits and dots stay; anything else a folder or item name should not hold is "-".
QString plain(const QString& text) {
    QString out;
    for (const QChar c : text.toLower()) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
        out += kept ? c : QLatin1Char('-');
    }
    return out;
}

// The application's name, which names its folders, takes the suffix in place of the one before.
void enterSuffix(const QString& added) {
    if (added.isEmpty() || added == current()) return;
    QString name = QCoreApplication::applicationName();
    if (!current().isEmpty() && name.endsWith(current())) name.chop(current().size());
    current() = added;
    QCoreApplication::setApplicationName(name + added);
}

}  // namespace

QString suffixFor(const QUrl& server) {
    if (server.isEmpty()) return {};
    const QString scheme = server.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    const int port = server.port(defaultPort);
    QString origin = plain(scheme) + QLatin1Char('-') + plain(server.host());
    if (port >= 0) origin += QLatin1Char('-') + QString::number(port);
    return QLatin1Char('-') + origin;
}

QString suffix() { return current(); }

void enter(const QUrl& server) { enterSuffix(suffixFor(server)); }

// No real run's suffix ends so: a server's ends with its port.
void enterPreviews() {
    const QString previews = QStringLiteral("-previews");
    if (!current().endsWith(previews)) enterSuffix(current() + previews);
}

QString keychainService() { return QString::fromStdString(Constants::bundleIdentifier()) + current(); }

}  // namespace ServiceScope
