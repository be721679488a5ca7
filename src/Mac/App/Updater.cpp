/*
 * Fetches a small JSON feed, compares the version it names with the running one and keeps the
 * result as a state for a dialog to show. start() and checkForUpdates() both lead to check(),
 * which fetches, parses and then sets the state that title() and message() turn into text;
 * checking_ keeps two checks from overlapping. Where the outcome shows is held apart, in
 * presenting_ and presenter_, so the dialog can be closed or moved to another window while a check
 * waits on the network.
 */
#include "Mac/App/Updater.hpp"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTimer>

#include "Config/Network.hpp"
#include "Config/Version.hpp"
#include "Foundation/Console.hpp"
#include "Foundation/Error.hpp"
#include "Services/Network/BoundedDownload.hpp"

#ifndef TAVLIO_UPDATE_FEED_URL
#define TAVLIO_UPDATE_FEED_URL ""
#endif

namespace {
constexpr int kCheckIntervalMs = 24 * 60 * 60 * 1000;
constexpr int kFeedTimeoutMs = 15000;

Error feedError(const QString& reason) { return Error("Updater", 0, reason.toStdString()); }

// Where an outcome nobody asked for in a window shows: the active window, else the first open one.
QWindow* activeWindow() {
    if (QWindow* focused = QGuiApplication::focusWindow()) return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->isVisible() && !window->transientParent()) return window;
    return nullptr;
}
}  // namespace

std::variant<Updater::Feed, QString> Updater::parseFeed(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return tr("The update feed is not a JSON object.");
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // Only whether the comparison gives an answer counts, not the answer itself: it serves as the
    // test that the text reads as a version.
    if (!version.isString() || !Version::isNewer(version.toString().toStdString(), "0.0.0").has_value())
        return tr("The update feed names no version.");
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!url.isString() || !page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return tr("The update feed's download page is not an https address.");
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return tr("The update feed's notes are not text.");
    return Feed{version.toString().toStdString(), page, notes.toString()};
}

QUrl Updater::configuredFeedUrl() {
    const QByteArray environment = qgetenv("TAVLIO_UPDATE_FEED_URL");
    // A variable that is set but empty still wins over the compiled-in address, which turns checks
    // off for that run.
    const QString text = qEnvironmentVariableIsSet("TAVLIO_UPDATE_FEED_URL") ? QString::fromUtf8(environment)
                                                                             : QStringLiteral(TAVLIO_UPDATE_FEED_URL);
    if (text.isEmpty()) return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!Network::isSafeServiceUrl(url)) {
        Console::print("Updates: ignoring the feed address, which is neither https nor http to this machine");
        return {};
    }
    return url;
}

Updater& Updater::shared() {
    static auto* updater = new Updater(configuredFeedUrl(), Version::current(), Network::sharedSession());
    return *updater;
}

Updater* Updater::create(QQmlEngine*, QJSEngine*) {
    // Without this the engine would own the singleton and delete it on its way out, while C++
    // callers still use it through shared().
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

Updater::Updater(QUrl feedUrl, std::string currentVersion, QNetworkAccessManager& session, QObject* parent)
    : QObject(parent), feedUrl_(std::move(feedUrl)), currentVersion_(std::move(currentVersion)), session_(session) {}

void Updater::start() {
    if (feedUrl_.isEmpty() || schedule_) return;
    schedule_ = new QTimer(this);
    schedule_->setInterval(kCheckIntervalMs);
    connect(schedule_, &QTimer::timeout, this, [this] { auto running = check(true); });
    schedule_->start();
    auto running = check(true);
}

void Updater::checkForUpdates(QWindow* asking) {
    // Presented before the check starts, so the dialog is already open while the state passes
    // through Checking to the outcome.
    present(true, asking);
    if (checking_) return;  // the running check's outcome is shown
    auto running = check(false);
}

bool Updater::openDownloadPage() {
    // available_ changes only when a feed parses. After a later check fails, the page found
    // earlier can therefore still be opened here, although canDownload() is false by then.
    if (!available_ || available_->url.scheme() != QLatin1String("https")) return false;
    return QDesktopServices::openUrl(available_->url);
}

void Updater::dismiss(QWindow* window) {
    if (window == presenter_) setPresenting(false);
}

void Updater::setPresenting(bool presenting) { present(presenting, nullptr); }

void Updater::present(bool presenting, QWindow* in) {
    // One dialog at a time, in one window: every window has its own, bound to the presenter.
    QWindow* presenter = in ? in : presenter_ ? presenter_.data() : activeWindow();
    // Both halves must match to skip the signal: while window A presents, a request from window B
    // leaves presenting_ true but changes the presenter, and the dialogs have to hear of it. A
    // destroyed presenter reads as null, so the choice above falls back to the active window.
    if (presenting == presenting_ && presenter == presenter_) return;
    presenting_ = presenting;
    presenter_ = presenter;
    emit presentingChanged();
}

// Signals even when the state stays the same, because the texts share this signal and may have
// changed. Callers write failure_ or feed_ first, since listeners read them during the emit.
void Updater::setState(State state) {
    state_ = state;
    emit stateChanged();
}

QString Updater::title() const {
    switch (state_) {
        case Idle:
        case Checking: return tr("Checking for Updates…");
        case UpToDate: return tr("You’re up to date!");
        case UpdateAvailable: return tr("A new version of Tavlio is available!");
        case Failed: return feedUrl_.isEmpty() ? tr("Updates Unavailable") : tr("Update Error");
    }
    return {};
}

QString Updater::message() const {
    const QString current = QString::fromStdString(currentVersion_);
    switch (state_) {
        case Idle:
        case Checking: return {};
        case UpToDate: return tr("Tavlio %1 is currently the newest version available.").arg(current);
        case UpdateAvailable:
            return tr("Tavlio %1 is now available—you have %2. Would you like to open the download page?")
                .arg(QString::fromStdString(feed_.version), current);
        case Failed: return failure_;
    }
    return {};
}

QCoro::Task<void> Updater::check(bool quiet) {
    if (checking_) co_return;
    if (feedUrl_.isEmpty()) {
        if (quiet) co_return;
        // This path returns before the presenting step at the end, so the person sees the text
        // because checkForUpdates() has already opened the dialog.
        failure_ = tr("This copy of Tavlio does not check for updates.");
        setState(Failed);
        co_return;
    }
    checking_ = true;
    setState(Checking);
    // Starts as Failed, so a feed that cannot be used and a fetch that throws need only fill in
    // failure_.
    State outcome = Failed;
    try {
        const QByteArray body = co_await fetchFeed();
        auto parsed = parseFeed(body);
        if (auto* reason = std::get_if<QString>(&parsed)) {
            failure_ = *reason;
        } else {
            feed_ = std::get<Feed>(parsed);
            // Versions that cannot be compared count as not newer. With this build at 1.2.0, a
            // feed naming 1.2.0 gives UpToDate and clears any update found before.
            const bool newer = Version::isNewer(feed_.version, currentVersion_).value_or(false);
            available_ = newer ? std::optional<Feed>(feed_) : std::nullopt;
            outcome = newer ? UpdateAvailable : UpToDate;
        }
    } catch (const Error& error) {
        failure_ = QString::fromStdString(error.description());
    }
    // Cleared before the signal below, so a listener that asks for another check from its handler
    // is not turned away.
    checking_ = false;
    // Set before presenting, so a dialog opened by a quiet check starts on its result. The steps
    // below also bring back a dialog closed during a check the person asked for, and leave one
    // already open in its window.
    setState(outcome);
    // A check nobody asked for speaks up where the person is now.
    if (!quiet) setPresenting(true);
    else if (outcome == UpdateAvailable && !presenting_) present(true, activeWindow());
    if (outcome == Failed) Console::print("Updates: " + failure_.toStdString());
}

QCoro::Task<QByteArray> Updater::fetchFeed() {
    // A named request: temporaries inside a co_await expression are not safe with GCC 12.
    const BoundedDownload::Request request{
        .url = feedUrl_, .maxBytes = kMaxFeedBytes, .timeoutMs = kFeedTimeoutMs, .accept = "application/json"};
    const BoundedDownload result = co_await boundedDownload(session_, request);
    // Whatever is thrown here surfaces at the co_await in check(), which turns it into failure_
    // and the Failed state.
    switch (result.outcome) {
        case BoundedDownload::Outcome::ok: break;
        case BoundedDownload::Outcome::tooLarge: throw feedError(tr("The update feed is too large."));
        case BoundedDownload::Outcome::httpStatus:
            throw feedError(tr("The update feed answered HTTP %1.").arg(result.status));
        case BoundedDownload::Outcome::transfer:
            throw feedError(tr("The update feed could not be reached (%1).").arg(result.errorText));
    }
    co_return result.body;
}

#include "moc_Updater.cpp"
