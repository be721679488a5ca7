#pragma once

#include <QObject>

// Developer toggles of the user interface: an administrator overlay and a menu for overriding
// the authentication token. They are view state, not user defaults: both start off in every
// run and nothing stores them. A window owns one and hands it to its views.
class DebugToggles : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showAdminOverlay READ showAdminOverlay WRITE setShowAdminOverlay NOTIFY showAdminOverlayChanged)
    Q_PROPERTY(bool showOverrideAuthTokenMenu READ showOverrideAuthTokenMenu WRITE setShowOverrideAuthTokenMenu NOTIFY
                   showOverrideAuthTokenMenuChanged)

public:
    explicit DebugToggles(QObject* parent = nullptr) : QObject(parent) {}

    bool showAdminOverlay() const { return showAdminOverlay_; }
    void setShowAdminOverlay(bool value) {
        if (value == showAdminOverlay_) return;
        showAdminOverlay_ = value;
        emit showAdminOverlayChanged();
    }

    bool showOverrideAuthTokenMenu() const { return showOverrideAuthTokenMenu_; }
    void setShowOverrideAuthTokenMenu(bool value) {
        if (value == showOverrideAuthTokenMenu_) return;
        showOverrideAuthTokenMenu_ = value;
        emit showOverrideAuthTokenMenuChanged();
    }

signals:
    void showAdminOverlayChanged();
    void showOverrideAuthTokenMenuChanged();

private:
    bool showAdminOverlay_ = false;
    bool showOverrideAuthTokenMenu_ = false;
};
