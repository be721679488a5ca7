// One GET through the service client against the local service double on loopback, beside a
// bare QNetworkAccessManager GET of the same route: the pipeline's own overhead. Then large
// bodies: one read whole, and the two kinds the pipeline refuses (announced by Content-Length,
// or counted as they arrive), with the process's peak resident memory as a counter; run one at
// a time (--benchmark_filter) to read each one's own peak. Then the worst body for decoding
// memory: a dense array of 60 MB, read and decoded. Last, the small answers that decode into
// far more than they are: millions of empty records, each built into hundreds of bytes. Last, a
// rejection whose message sits beside megabytes of padding.
//
//   build/bench/bench_pipeline

#include <algorithm>
#include <chrono>
#include <string_view>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>

#include <sys/resource.h>

#include "API/APIClient.hpp"
#include "API/Account.hpp"
#include "API/Lessons.hpp"
// The codings of the library's records declared, beside this file's own record's.
#include "Models/RecordCodings.hpp"
#include "API/ClientEnvironment.hpp"
#include "Config/Network.hpp"
#include <qcoro6/qcoro/qcoronetworkreply.h>
#include "Foundation/Console.hpp"
#include "service/ServiceDouble.hpp"
#include "support/Await.hpp"
#include "support/HostileBodies.hpp"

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
benchmark::internal::Benchmark* const kBareGet =
    benchmark::RegisterBenchmark("BM_BareGet", BM_BareGet)->Unit(benchmark::kMicrosecond);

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
benchmark::internal::Benchmark* const kBareGetCoroutine =
    benchmark::RegisterBenchmark("BM_BareGetCoroutine", BM_BareGetCoroutine)->Unit(benchmark::kMicrosecond);

void usePipeline();

void BM_PipelineGet(benchmark::State& state) {
    usePipeline();
    for (auto _ : state) {
        auto bytes = testing_support::await(APIClient::request({.path = "/lessons/feed"}));
        benchmark::DoNotOptimize(bytes.data());
        server->clearRequests();
    }
}
benchmark::internal::Benchmark* const kPipelineGet =
    benchmark::RegisterBenchmark("BM_PipelineGet", BM_PipelineGet)->Unit(benchmark::kMicrosecond);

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

// What a benchmark of decoded bodies reports: their throughput, whether the pipeline refused
// them, and the process's peak resident memory, with the peak before the first request.
void countDecode(benchmark::State& state, qint64 bodyBytes, bool refused, double residentBefore) {
    state.SetBytesProcessed(state.iterations() * bodyBytes);
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    state.counters["peak_before_MiB"] = residentBefore;
}

// The worst body under the limit for the decoder's memory: one dense array ("0," after "0,", a
// number every two bytes), read and decoded through the pipeline into a list of integers, sent as
// it is or gzipped. Every number costs the parsed document 16 bytes, its index 8 and the list 8,
// so this is where memory per body byte peaks: the pipeline refuses to parse a body whose parse
// could take more than eight times the body limit (60 MB of it), and decodes one that fits (30 MB).
// Run each alone for its own peak.
struct DenseBody {
    std::vector<std::int64_t> values;
};
BOOST_DESCRIBE_STRUCT(DenseBody, (), (values))

QByteArray denseBody(qint64 bytes) {
    const QByteArray head = R"({"values":[)";
    const QByteArray tail = "0]}";
    QByteArray body;
    body.reserve(bytes);
    body += head;
    while (body.size() + 2 + tail.size() <= bytes) body += "0,";
    body += tail;
    return body;
}

void BM_PipelineDenseDecode(benchmark::State& state) {
    usePipeline();
    const bool gzipped = state.range(0) != 0;
    const qint64 bodyBytes = state.range(1) * 1'000'000;
    {
        const QByteArray body = denseBody(bodyBytes);
        server->setRoute("GET", "/dense",
                         gzipped ? ServiceDouble::Response::gzipped(body) : ServiceDouble::Response::json(body));
    }
    const double residentBefore = peakResidentMiB();
    std::size_t count = 0;
    bool refused = false;
    for (auto _ : state) {
        try {
            const auto decoded = testing_support::await(APIClient::fetch<DenseBody>({.path = "/dense"}), 120000);
            count = decoded.values.size();
            benchmark::DoNotOptimize(decoded.values.data());
        } catch (const DecodingError&) {
            refused = true;
        }
        server->clearRequests();
    }
    countDecode(state, bodyBytes, refused, residentBefore);
    state.counters["numbers_M"] = static_cast<double>(count) / 1e6;
    state.counters["peak_per_body"] = peakResidentMiB() * 1024 * 1024 / static_cast<double>(bodyBytes);
}
// The 1 MB body is the one the tests run.
BENCHMARK(BM_PipelineDenseDecode)
    ->Args({0, 60})
    ->Args({1, 60})
    ->Args({0, 30})
    ->Args({0, 1})
    ->ArgNames({"gzip", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Millions of empty records in a small answer, read and decoded through the pipeline under the
// service's own body limit: an account snapshot whose current week holds 9 million empty further
// weeks (27 MB; each a record of 376 bytes, 3.4 GB in all), or a feed of one lesson with 4.2
// million empty caption annotations (59 MB; about 260 bytes each, 1.1 GB). Both are refused once
// what their records take passes what their parse leaves of the budget. Run each alone for its
// own peak.
void BM_PipelineEmptyRecordsDecode(benchmark::State& state) {
    usePipeline();
    const bool annotations = state.range(0) != 0;
    const qsizetype records = state.range(1);
    const char* path = annotations ? "/lessons/feed" : "/account";
    qint64 bodyBytes = 0;
    {
        const QByteArray body = annotations
                                    ? testing_support::lessonsFeedOfOneLessonWithEmptyCaptionAnnotations(records)
                                    : testing_support::accountSnapshotOfEmptyAdditionalWeeks(records);
        bodyBytes = body.size();
        server->setRoute("GET", path, ServiceDouble::Response::json(body));
    }
    const double residentBefore = peakResidentMiB();
    bool refused = false;
    for (auto _ : state) {
        try {
            if (annotations) {
                const auto feed = testing_support::await(API::Lessons::feed(), 120000);
                benchmark::DoNotOptimize(feed.lessons.data());
            } else {
                const auto account = testing_support::await(API::Account::fetch(), 120000);
                benchmark::DoNotOptimize(&account);
            }
        } catch (const DecodingError&) {
            refused = true;
        }
        server->clearRequests();
    }
    countDecode(state, bodyBytes, refused, residentBefore);
    state.counters["body_MB"] = static_cast<double>(bodyBytes) / 1e6;
}
// The 100,000 records are the ones the tests run: they decode.
BENCHMARK(BM_PipelineEmptyRecordsDecode)
    ->Args({0, 9'000'000})
    ->Args({1, 4'200'000})
    ->Args({0, 100'000})
    ->Args({1, 100'000})
    ->ArgNames({"annotations", "records"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A 500 whose message sits beside a list of padding (0, {} or [] again and again; pad 0, 1, 2)
// of 60 MB, sent as it is or gzipped (58 KB on the wire), under the service's own body limit. The
// pipeline reads such a body for its message on a worker thread, and only up to what the
// diagnostics inspect (4 MiB): the 3 MB one, which the tests run, is read. Besides the peak, the
// longest the window's thread went without a turn of its event loop while the request ran. Run
// each alone for its own peak.
void BM_PipelineRejectionWithPadding(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    usePipeline();
    const bool gzipped = state.range(0) != 0;
    const QByteArray pads[] = {"0", "{}", "[]"};
    const qint64 bodyBytes = state.range(2) * 1'000'000;
    {
        const QByteArray body = testing_support::rejectionWithPadding(bodyBytes, pads[state.range(1)]);
        server->setRoute(
            "GET", "/rejected",
            gzipped ? ServiceDouble::Response::gzipped(body, 500) : ServiceDouble::Response::json(body, 500));
    }
    const double residentBefore = peakResidentMiB();
    QTimer heartbeat;
    double longestStall = 0;
    Clock::time_point lastBeat;
    const auto beat = [&] {
        const auto now = Clock::now();
        longestStall = std::max(longestStall, std::chrono::duration<double, std::milli>(now - lastBeat).count());
        lastBeat = now;
    };
    QObject::connect(&heartbeat, &QTimer::timeout, beat);
    bool messageRead = false;
    for (auto _ : state) {
        lastBeat = Clock::now();
        heartbeat.start(5);
        try {
            testing_support::await(APIClient::request({.path = "/rejected"}), 120000);
            state.SkipWithError("the answer was not rejected");
        } catch (const BackendError& error) {
            messageRead = error.localizedDescription() == "m";
        }
        // Up to the turn on which the request ended: the loop may end before the timer's next.
        beat();
        heartbeat.stop();
        server->clearRequests();
    }
    state.SetBytesProcessed(state.iterations() * bodyBytes);
    state.counters["message_read"] = messageRead ? 1 : 0;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["peak_rss_MiB"] = peakResidentMiB();
    state.counters["peak_before_MiB"] = residentBefore;
}
// The 3 MB body is the one the tests run.
BENCHMARK(BM_PipelineRejectionWithPadding)
    ->Args({0, 0, 60})
    ->Args({1, 0, 60})
    ->Args({1, 1, 60})
    ->Args({1, 2, 60})
    ->Args({0, 0, 3})
    ->ArgNames({"gzip", "pad", "MB"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    Console::setSink([](std::string_view) {});  // measure the pipeline, not the terminal
    ServiceDouble double_;
    double_.listen();
    double_.setRoute("GET", "/lessons/feed", ServiceDouble::Response::json(kBody));
    server = &double_;
    // The GETs take microseconds and measure for 2 s by hand; a run that names its own minimum
    // time (the tests' one short iteration) gets it for them too.
    const bool minTimeGiven = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument).starts_with("--benchmark_min_time");
    });
    if (!minTimeGiven) {
        for (auto* get : {kBareGet, kBareGetCoroutine, kPipelineGet}) get->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
