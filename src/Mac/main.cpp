#include <QGuiApplication>

#include "Integrations/SingleInstance.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#ifdef TAVLIO_TEST_AUTOMATION
#include "Mac/Automation.hpp"
#endif

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName("Tavlio");
    QGuiApplication::setApplicationName("Tavlio");
    // The browser's way back from a sign-in starts a second instance: it hands the address to
    // the running one and stops.
    const auto callback = SingleInstance::callbackArgument(QGuiApplication::arguments());
    if (callback && SingleInstance::forward(*callback)) return 0;
    TavlioMacApp app(QGuiApplication::arguments());
#ifdef TAVLIO_TEST_AUTOMATION
    // Off unless TAVLIO_AUTOMATION_SOCKET names a local socket (see Automation.hpp).
    Automation automation;
#endif
    return app.run();
}
