// What a body that fails to decode costs the diagnostics: the console dump and the report's body
// text, beside the value-tree form they replaced (the body rebuilt as a JSONValue, redacted and
// pretty-printed whole). Counters: printed bytes and the peak heap the work took.
// And what masking registered secrets costs, on a text made of one repeated (the service has the
// id token as the bearer, and may send it back as often as it likes) and on as much plain text:
// the console's masking of a whole text, the excerpt a description quotes, and everything a
// refusal under a map's long key shows; and the console's masking of a body once a sign-in has
// taken a link that carries thousands of token-named items (a second launch may hand over up to
// 64 KiB), beside one that carries only the sign-in's own.
//
//   build/bench/bench_diagnostics --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include <QCoreApplication>

#include "Codec/Codec.hpp"
#include "Codec/RecordCoding.hpp"
#include "Codec/Diagnostics.hpp"
#include "Foundation/Console.hpp"
#include "Integrations/WebAuthSession.hpp"

// ---------------------------------------------------------------------------------------------
// Heap accounting: every allocation of the process passes here, so a benchmark can read the
// peak it caused.

namespace {
std::atomic<long long> heapNow{0};
std::atomic<long long> heapPeak{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    const long long now = heapNow += static_cast<long long>(malloc_usable_size(p));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void released(void* p) {
    if (!p) return;
    heapNow -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { released(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { released(p); }

namespace {

struct Account {
    std::string userId;
    Date createdAt;
};
BOOST_DESCRIBE_STRUCT(Account, (), (userId, createdAt))

// A body of about `bytes` bytes that lacks "user_id" at the top, so the dump prints the whole
// body as the parent JSON and lists every date: the dump's worst case.
std::string failingBody(std::size_t bytes) {
    std::string body = R"({"created_at":"2024-01-01T00:00:00Z","access_token":"secret","items":[)";
    for (std::size_t i = 0; body.size() < bytes; ++i) {
        if (i) body += ',';
        body += R"({"id":")" + std::to_string(i) +
                R"(","title":"An item of the feed","updated_at":"2024-01-01",)"
                R"("views":)" +
                std::to_string(i * 7) + R"(,"score":0.5,"tags":["a","b"]})";
    }
    return body + "]}";
}

DecodingError failureOf(const std::string& body) {
    try {
        codec::decode<Account>(body);
    } catch (const DecodingError& error) {
        return error;
    }
    std::abort();
}

void reportPeak(benchmark::State& state, long long base, std::size_t printed, std::size_t body) {
    state.counters["body_MB"] = static_cast<double>(body) / (1 << 20);
    state.counters["printed_KB"] = static_cast<double>(printed) / 1024;
    state.counters["peak_heap_MB"] = static_cast<double>(heapPeak.load() - base) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body));
}

// The dump and the report's body text, as a failed decode makes them.
void BM_DecodeFailureDiagnostics(benchmark::State& state) {
    const std::string body = failingBody(static_cast<std::size_t>(state.range(0)));
    const DecodingError error = failureOf(body);
    const long long base = heapNow.load();
    heapPeak = base;
    std::size_t printed = 0;
    for (auto _ : state) {
        printed = 0;
        for (const auto& line : codec::diagnostics::decodingErrorLines(error, "Account", body)) printed += line.size();
        printed += codec::diagnostics::redactedPrettyBody(body).size();
        benchmark::DoNotOptimize(printed);
    }
    reportPeak(state, base, printed, body.size());
}

// The value-tree form: the body rebuilt whole, redacted and pretty-printed whole.
void BM_ValueTreeBodyText(benchmark::State& state) {
    const std::string body = failingBody(static_cast<std::size_t>(state.range(0)));
    const long long base = heapNow.load();
    heapPeak = base;
    std::size_t printed = 0;
    for (auto _ : state) {
        printed = codec::jsonContainer(body)->redactingSecrets().prettySerialized().size();
        benchmark::DoNotOptimize(printed);
    }
    reportPeak(state, base, printed, body.size());
}

// A registered secret of 16 bytes, as the console holds the live id token.
constexpr std::string_view kSecret = "tok-0123456789ab";

// About `bytes` bytes of the secret repeated, a dash between each two, or of plain letters.
std::string textOf(std::size_t bytes, bool secrets) {
    if (!secrets) return std::string(bytes, 'x');
    std::string text;
    text.reserve(bytes + kSecret.size() + 1);
    while (text.size() < bytes) (text += kSecret) += '-';
    return text;
}

void registerSecret(benchmark::State& state) {
    Console::registerSecret("id_token", kSecret);
    state.SetLabel(state.range(1) ? "secret repeated" : "plain");
}

void BM_RedactWholeText(benchmark::State& state) {
    registerSecret(state);
    const std::string text = textOf(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(Console::redact(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_MaskedExcerpt(benchmark::State& state) {
    registerSecret(state);
    const std::string text = textOf(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(codec::diagnostics::maskedExcerpt(text));
}

struct Stamps {
    std::map<std::string, Date> stamps;
};
BOOST_DESCRIBE_STRUCT(Stamps, (), (stamps))

// A value refused under a map's key of the text: the decode that fails, then every text of the
// failure that the console and a report show (the dump, the description, the reported path).
void BM_RefusalUnderALongKey(benchmark::State& state) {
    registerSecret(state);
    const std::string body =
        R"({"stamps":{")" + textOf(static_cast<std::size_t>(state.range(0)), state.range(1) != 0) + R"(":"never"}})";
    std::size_t shown = 0;
    for (auto _ : state) {
        try {
            codec::decode<Stamps>(body);
            state.SkipWithError("decoded");
        } catch (const DecodingError& error) {
            shown = error.debugDescription().size() + codec::diagnostics::codingPathText(error).size();
            for (const auto& line : codec::diagnostics::decodingErrorLines(error, "Stamps", body)) shown += line.size();
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown_KB"] = static_cast<double>(shown) / 1024;
}

// A failing feed-like body masked while a sign-in's answer lives: the answer of a link that holds
// the sign-in's own items and `items` more whose names end in "token", each with a value of its own.
// Counters: the secrets registered while the answer lives, and after (the other benchmarks of this
// program register one).
void BM_RedactAfterASignInLink(benchmark::State& state) {
    const auto items = state.range(1);
    QString link =
        "tavlio://auth/apple/callback?state=S-1&id_token=eyJ-bench-id-token&code=c-bench-code"
        "&user=%7B%22email%22%3A%22a%40b.example%22%7D";
    for (long long i = 0; i < items; ++i) link += QStringLiteral("&n%1_token=eyJ%1").arg(i);
    state.SetLabel(items ? std::to_string(link.size() / 1024) + " KiB link of token items" : "plain link");
    {
        WebAuthSession session(QUrl("https://appleid.example/auth/authorize?state=S-1"), "tavlio",
                               [](const QUrl&) { return true; });
        QCoro::Task<WebAuthSession::Answer> answer = session.start();
        if (!WebAuthSession::deliver(QUrl(link))) state.SkipWithError("the link was not taken");
        state.counters["secrets"] = static_cast<double>(Console::registeredSecrets());
        const std::string text = failingBody(static_cast<std::size_t>(state.range(0)));
        for (auto _ : state) benchmark::DoNotOptimize(Console::redact(text));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
        QCoreApplication::processEvents();  // the answer reaches its waiter
    }
    // Once the sign-in is done with its answer, what the link registered is forgotten.
    state.counters["secrets_after"] = static_cast<double>(Console::registeredSecrets());
}

// The 64 KiB instances are the ones the tests run: a cost that grows back with the text, or with
// what it holds, shows there too.
constexpr long long kKiB = 1024;
constexpr long long kMiB = 1024 * kKiB;
BENCHMARK(BM_RedactWholeText)->ArgsProduct({{64 * kKiB, 4 * kMiB, 60'000'000}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskedExcerpt)->ArgsProduct({{64 * kKiB, 4 * kMiB, 60'000'000}, {1, 0}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusalUnderALongKey)
    ->ArgsProduct({{64 * kKiB, 4 * kMiB, 60'000'000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedactAfterASignInLink)->ArgsProduct({{64 * kKiB, 4 * kMiB}, {0, 3000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFailureDiagnostics)
    ->Arg(64 * kKiB)
    ->Arg(1024 * kKiB)
    ->Arg(4000 * kKiB)
    ->Arg(64 * 1024 * kKiB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueTreeBodyText)
    ->Arg(64 * kKiB)
    ->Arg(1024 * kKiB)
    ->Arg(4000 * kKiB)
    ->Arg(64 * 1024 * kKiB)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A sign-in's answer reaches its waiter through the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
