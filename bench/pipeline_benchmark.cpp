// One GET through the service client against the local service double on loopback, beside a
// bare QNetworkAccessManager GET of the same route: the pipeline's own overhead. Then large
// bodies: one read whole, and the two kinds the pipeline refuses (announced by Content-Length,
// or counted as they arrive), with the process's peak resident memory as a counter; run one at
// a time (--benchmark_filter) to read each one's own peak.
//
//   build/bench/bench_pipeline

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

#include <sys/resource.h>

#include "API/APIClient.hpp"
#include "API/ClientEnvironment.hpp"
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

void usePipeline();

void BM_PipelineGet(benchmark::State& state) {
    usePipeline();
    for (auto _ : state) {
        auto bytes = testing_support::await(APIClient::request({.path = "/lessons/feed"}));
        benchmark::DoNotOptimize(bytes.data());
        server->clearRequests();
    }
}
BENCHMARK(BM_PipelineGet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

constexpr std::int64_t kMiB = 1024 * 1024;

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void usePipeline() {
    APIClient::setShouldUseLocalServer(true);
    APIClient::setLocalServerUrl(server->baseUrl().toString());
    APIClient::setIdTokenSource(&token);
    APIClient::setLimits({});
}

// A body of the given size read whole (it stays under the 64 MiB limit).
void BM_PipelineLargeBody(benchmark::State& state) {
    usePipeline();
    const std::int64_t bytes = state.range(0) * kMiB;
    server->setRoute("GET", "/large", ServiceDouble::Response::huge(bytes));
    for (auto _ : state) {
        auto body = testing_support::await(APIClient::request({.path = "/large"}), 60000);
        benchmark::DoNotOptimize(body.data());
        server->clearRequests();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_PipelineLargeBody)->Arg(8)->Arg(48)->Unit(benchmark::kMillisecond);

// A 200 MiB body, refused: from its Content-Length before a byte is read, or (chunked) once the
// bytes read pass the limit.
void BM_PipelineRefusesA200MiBBody(benchmark::State& state) {
    usePipeline();
    const auto framing = static_cast<ServiceDouble::Response::Framing>(state.range(0));
    server->setRoute("GET", "/huge", ServiceDouble::Response::huge(200 * kMiB, framing));
    for (auto _ : state) {
        try {
            testing_support::await(APIClient::request({.path = "/huge"}), 60000);
            state.SkipWithError("the body was not refused");
        } catch (const APIClient::ResponseTooLargeError&) {
        }
        server->clearRequests();
    }
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_PipelineRefusesA200MiBBody)
    ->Arg(static_cast<int>(ServiceDouble::Response::Framing::contentLength))
    ->Arg(static_cast<int>(ServiceDouble::Response::Framing::chunked))
    ->ArgName("framing")
    ->Unit(benchmark::kMillisecond);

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
