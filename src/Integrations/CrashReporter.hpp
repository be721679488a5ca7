#pragma once

// Our crash-reporting client. It follows the DSN-addressed conventions of the widely used
// open-source crash-reporting services: the DSN "https://<public key>@<host>/<project id>"
// names the envelope endpoint "https://<host>/api/<project id>/envelope/", every request
// carries "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=..., sentry_key=<public key>",
// and each event travels as a three-line envelope (envelope header, item header, event JSON).
//
// Every event is written to a spool directory before it is sent and removed once the service
// has taken it; a send that fails leaves it there for the next attempt (on a timer, and at the
// next start). Secrets never leave: secret-named members are redacted in extras, tags,
// breadcrumbs and user data, and registered console secrets are masked in every text. Size is
// bounded: every text is at most an excerpt, and every event at most maxEventBytes.

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "Integrations/CrashReporting.hpp"

class QNetworkAccessManager;
namespace Network {
class Fetch;
}

struct CrashReporterOptions {
    std::string dsn;
    bool sendDefaultPii = false;
    // The client's own console notes are printed from this level up.
    CrashLevel diagnosticLevel = CrashLevel::warning;
    std::string environment = "production";
    // Kept for performance tracing; this client records no transactions.
    std::optional<double> tracesSampleRate;
    std::string release;
    // Default: the app's data directory, "crash-reports".
    QString spoolDirectory;
    int maxBreadcrumbs = 100;
    int maxSpooledEvents = 50;
    // An event is spooled and sent with at most this many bytes (at least 64 KiB): every text
    // in it is an excerpt, and an event still larger drops its breadcrumbs, extras, user, tags
    // and contexts, in that order, until it fits.
    std::size_t maxEventBytes = 256 * 1024;
    // Spooled events are tried again this often; 0 turns the timer off.
    int retryIntervalMs = 60000;
};

// The parts of a DSN; nothing when the text is not a usable DSN.
struct CrashReportingDsn {
    QUrl envelopeUrl;
    std::string publicKey;
    std::string projectId;

    static std::optional<CrashReportingDsn> parse(const std::string& dsn);
};

class CrashReporter : public QObject, public CrashReportingClient {
    Q_OBJECT
public:
    explicit CrashReporter(CrashReporterOptions options, QObject* parent = nullptr);
    ~CrashReporter() override;

    // Creates a client with these options and installs it as CrashReporting::shared().
    static std::shared_ptr<CrashReporter> start(CrashReporterOptions options);

    std::string captureError(const std::exception& error, const ScopeCallback& scope) override;
    std::string captureMessage(const std::string& message, const ScopeCallback& scope) override;
    void addBreadcrumb(Breadcrumb breadcrumb) override;
    void setUser(std::optional<CrashUser> user) override;

    const CrashReporterOptions& options() const { return options_; }
    std::optional<CrashUser> user() const;
    std::size_t breadcrumbCount() const;
    // Events written to disk and not yet taken by the service.
    int spooledCount() const;
    bool sendsAnything() const { return dsn_.has_value(); }

    // Sends spooled events now, oldest first, until one fails.
    void sendSpooled();

signals:
    void eventSent(QString eventId);
    void sendFailed(QString reason);

private:
    std::string capture(JSONValue event, const ScopeCallback& scope, CrashLevel defaultLevel);
    void spool(const std::string& eventId, const QByteArray& envelope);
    void finishSend(Network::Fetch* fetch, QString path, QString eventId);
    void note(CrashLevel level, const std::string& text) const;

    CrashReporterOptions options_;
    std::optional<CrashReportingDsn> dsn_;
    QString spoolDirectory_;
    QNetworkAccessManager* network_ = nullptr;
    QTimer retryTimer_;
    Network::Fetch* inFlight_ = nullptr;

    mutable std::mutex mutex_;
    std::deque<Breadcrumb> breadcrumbs_;
    std::optional<CrashUser> user_;
    unsigned long spoolSequence_ = 0;
    bool warnedNoDsn_ = false;
};
