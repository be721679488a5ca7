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
    // The browser's way back from a sign-in starts another launch: it offers the link, whatever
    // the link holds, to the running instances of every service (the installed app's, the
    // demo's), until the one whose waiting sign-in it answers takes it (or, when none does, the
    // first whose sign-in waits), and stops. A link that the running apps refuse, or cannot be
    // given, ends it with the reason, never as a second app. With no app running the launch is
    // the app, as any other start is: no sign-in of its own waits for the link, which it drops.
    if (const auto link = SingleInstance::linkArgument(QGuiApplication::arguments())) {
        using Outcome = SingleInstance::Handover::Outcome;
        const SingleInstance::Handover handover = SingleInstance::offer(*link);
        if (handover.outcome == Outcome::taken) return 0;
        Console::print((handover.outcome == Outcome::noRunningApp ? "⚠️ " : "❌ ") + handover.problem);
        if (handover.outcome != Outcome::noRunningApp) return 1;
    }
    TavlioMacApp app(QGuiApplication::arguments());
#ifdef TAVLIO_TEST_AUTOMATION
    // Off unless TAVLIO_AUTOMATION_SOCKET names a local socket (see Automation.hpp).
    Automation automation;
#endif
    return app.run();
}
