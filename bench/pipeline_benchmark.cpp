// One GET through the service client against the local service double on loopback, beside a
// bare QNetworkAccessManager GET of the same route: the pipeline's own overhead.
//
//   build/bench/bench_pipeline

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include "API/APIClient.hpp"
#include "Config/Network.hpp"
#include <qcoro6/qcoro/qcoronetworkreply.h>
#include "Foundation/Console.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"

namespace {

ServiceDouble* server = nullptr;

class StaticToken : public IdTokenSource {
public:
    QCoro::Task<std::optional<QString>> getIdToken() override { co_return QString("bench-token-0001"); }
};
StaticToken token;

const QByteArray kBody = R"({"shelves":[{"id":"for_you","lessons":[1,2,3]}],"has_more":false})";

void BM_BareGet(benchmark::State& state) {
    auto& session = Network::sharedSession();
    const QUrl url = server->url("/lessons/feed");
    for (auto _ : state) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer bench-token-0001");
        QNetworkReply* reply = session.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        auto bytes = reply->readAll();
        benchmark::DoNotOptimize(bytes.data());
        reply->deleteLater();
        server->clearRequests();
    }
}
BENCHMARK(BM_BareGet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same bare GET awaited as a coroutine, to separate the cost of the coroutine machinery
// from the pipeline's own work.
QCoro::Task<QByteArray> bareCoroutineGet(QUrl url) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer bench-token-0001");
    std::unique_ptr<QNetworkReply> reply(Network::sharedSession().get(request));
    co_await qCoro(reply.get()).waitForFinished();
    co_return reply->readAll();
}

void BM_BareGetCoroutine(benchmark::State& state) {
    const QUrl url = server->url("/lessons/feed");
    for (auto _ : state) {
        auto bytes = testing_support::await(bareCoroutineGet(url));
        benchmark::DoNotOptimize(bytes.data());
        server->clearRequests();
    }
}
BENCHMARK(BM_BareGetCoroutine)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_PipelineGet(benchmark::State& state) {
    APIClient::setShouldUseLocalServer(true);
    APIClient::setLocalServerUrl(server->baseUrl().toString());
    APIClient::setIdTokenSource(&token);
    for (auto _ : state) {
        auto bytes = testing_support::await(APIClient::request({.path = "/lessons/feed"}));
        benchmark::DoNotOptimize(bytes.data());
        server->clearRequests();
    }
}
BENCHMARK(BM_PipelineGet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    Console::setSink([](std::string_view) {});  // measure the pipeline, not the terminal
    ServiceDouble double_;
    double_.listen();
    double_.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(kBody));
    server = &double_;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
