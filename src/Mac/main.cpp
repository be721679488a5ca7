#include <QGuiApplication>

#include "Foundation/Console.hpp"
#include "Integrations/SingleInstance.hpp"
#include "Mac/App/TavlioMacApp.hpp"
#ifdef TAVLIO_TEST_AUTOMATION
#include "Mac/Automation.hpp"
#endif

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName("Tavlio");
    QGuiApplication::setApplicationName("Tavlio");
    // The browser's way back from a sign-in starts a second instance: it hands the link to the
    // running one, whatever the link holds, and stops. It is the app only when none runs; a link
    // it cannot hand over ends it with the reason, never as a second app.
    if (const auto link = SingleInstance::linkArgument(QGuiApplication::arguments())) {
        const SingleInstance::Handover handover = SingleInstance::handOver(*link);
        if (handover.outcome == SingleInstance::Handover::Outcome::delivered) return 0;
        if (handover.outcome == SingleInstance::Handover::Outcome::failed) {
            Console::print("❌ " + handover.problem);
            return 1;
        }
    }
    TavlioMacApp app(QGuiApplication::arguments());
#ifdef TAVLIO_TEST_AUTOMATION
    // Off unless TAVLIO_AUTOMATION_SOCKET names a local socket (see Automation.hpp).
    Automation automation;
#endif
    return app.run();
}
