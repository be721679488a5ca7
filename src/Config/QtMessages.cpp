/*
 * Sends each Qt message to the application's console, prefixed with its category unless that is
 * "default".
 */
#include "Config/QtMessages.hpp"

#include <cstdlib>

#include <QString>
#include <QtGlobal>

#include "Foundation/Console.hpp"

namespace QtMessages {

void routeThroughConsole() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        std::string line = message.toStdString();
        if (context.category && std::string_view(context.category) != "default")
            line = std::string(context.category) + ": " + line;
        Console::print(line);
        // Ends the process only after the line has been printed, so the reason is not lost.
        if (type == QtFatalMsg) std::abort();
    });
}

}  // namespace QtMessages
