#pragma once

// Requests that fail at once, as a Retry meets them: refused by the service, or sent where nobody
// listens (a refused connection answers in milliseconds).

#include <functional>
#include <utility>
#include <vector>

#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include "API/APIClient.hpp"

namespace testing_support {

// http://127.0.0.1:PORT, where PORT was free a moment ago and has nobody listening now.
inline QString refusingAddress() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) return {};
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// Each way, named, and what turns it on: the service's own refusal as the test routed it, then
// the service client sent to an address where nobody listens.
inline std::vector<std::pair<const char*, std::function<void()>>> failuresAtOnce() {
    const QString nowhere = refusingAddress();
    return {{"refused by the service", [] {}},
            {"a refused connection", [nowhere] { APIClient::setLocalServerUrl(nowhere); }}};
}

}  // namespace testing_support
