#include <QGuiApplication>

#include "Integrations/SingleInstance.hpp"
#include "Mac/App/TavlioMacApp.hpp"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName("Tavlio");
    QGuiApplication::setApplicationName("Tavlio");
    // The browser's way back from a sign-in starts a second instance: it hands the address to
    // the running one and stops.
    const auto callback = SingleInstance::callbackArgument(QGuiApplication::arguments());
    if (callback && SingleInstance::forward(*callback)) return 0;
    TavlioMacApp app(QGuiApplication::arguments());
    return app.run();
}
