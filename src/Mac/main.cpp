#include <QGuiApplication>

#include "Mac/App/TavlioMacApp.hpp"

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName("Tavlio");
    QGuiApplication::setApplicationName("Tavlio");
    TavlioMacApp app(QGuiApplication::arguments());
    return app.run();
}
