// Decode throughput of large service bodies beside simdjson's parse-only throughput of the same
// bytes, which is the ceiling any typed decode over its DOM can reach.
//
//   build-rel/bench/bench_decode --benchmark_repetitions=5 [--fixtures=DIR]
//
// After the runs a table gives, per body, the median throughput of parse-only and typed decode
// measured in this run and their ratio, and encoding beside typed decoding where both ran; then
// the bounds on that ratio: what copying the records, reading every value from the DOM or with
// On-Demand, each with the copy, leave for any decoder of those kinds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Codec/Codec.hpp"
#include "Models/RecordCodings.hpp"
#include "Models/Account/AccountData.hpp"
#include "Models/Content/ContentItem.hpp"
#include "Models/Lessons/LessonsFeed.hpp"

#include <fstream>
#include <sstream>

// Defined in ondemand_read_all.cpp, compiled for this machine's processor: On-Demand's parsing
// kernel is chosen while compiling, where the DOM parser picks the best at run time.
std::size_t readAllOnDemand(const simdjson::padded_string& bytes);

namespace {

enum class Kind { video, audio, article };

struct Segment {
    std::string id;
    std::string text;
    double startTime = 0;
    double endTime = 0;
    std::optional<std::string> translation;
    std::optional<std::vector<std::vector<int>>> blurredWordGroups;
};
BOOST_DESCRIBE_STRUCT(Segment, (), (id, text, startTime, endTime, translation, blurredWordGroups))

struct Item {
    std::string id;
    std::string title;
    std::optional<std::string> thumbnailUrlRaw;
    Kind kind = Kind::video;
    std::int64_t viewCount = 0;
    double duration = 0;
    Date createdAt;
    std::optional<Date> publishedAt;
    std::vector<std::string> tags;
    std::vector<Segment> segments;
    std::optional<bool> isFeatured;
};
BOOST_DESCRIBE_STRUCT(Item, (),
                      (id, title, thumbnailUrlRaw, kind, viewCount, duration, createdAt, publishedAt, tags, segments,
                       isFeatured))

struct Page {
    std::vector<Item> items;
    std::optional<std::string> nextCursor;
    bool hasMore = false;
};
BOOST_DESCRIBE_STRUCT(Page, (), (items, nextCursor, hasMore))

}  // namespace

template <>
struct codec::EnumStrings<Kind> {
    static constexpr std::array<std::pair<Kind, std::string_view>, 3> table{
        {{Kind::video, "video"}, {Kind::audio, "audio"}, {Kind::article, "article"}}};
};

namespace {

const std::string& body() {
    static const std::string bytes = [] {
        std::mt19937 random(42);
        auto word = [&](int length) {
            std::string w;
            for (int i = 0; i < length; ++i) w.push_back(static_cast<char>('a' + random() % 26));
            return w;
        };
        Page page;
        page.hasMore = true;
        page.nextCursor = "cursor-" + word(12);
        for (int i = 0; i < 1200; ++i) {
            Item item;
            item.id = "item-" + std::to_string(i);
            item.title = word(8) + " " + word(6) + " 한국어 " + word(5);
            if (i % 3) item.thumbnailUrlRaw = "https://cdn.tavlio.app/thumbs/" + word(16) + ".jpg";
            item.kind = static_cast<Kind>(i % 3);
            item.viewCount = random() % 100000;
            item.duration = (random() % 60000) / 100.0;
            item.createdAt = DateFormat::makeDate(2024, 1 + i % 12, 1 + i % 28, i % 24, i % 60, 0);
            if (i % 2) item.publishedAt = DateFormat::makeDate(2024, 2, 3);
            for (int t = 0; t < 4; ++t) item.tags.push_back(word(6));
            for (int s = 0; s < 12; ++s) {
                Segment segment{"seg-" + std::to_string(i) + "-" + std::to_string(s),
                                word(30) + " " + word(20),
                                s * 2.5,
                                s * 2.5 + 2.25,
                                std::nullopt,
                                std::nullopt};
                if (s % 2) segment.translation = word(25);
                if (s % 4 == 0) segment.blurredWordGroups = std::vector<std::vector<int>>{{0, 1}, {3}};
                item.segments.push_back(std::move(segment));
            }
            if (i % 5 == 0) item.isFeatured = true;
            page.items.push_back(std::move(item));
        }
        return codec::encode(page);
    }();
    return bytes;
}

// simdjson's DOM parse of the bytes, then visit over its root each time.
template <class Visit>
void parseThen(benchmark::State& state, const std::string& bytes, Visit visit) {
    simdjson::dom::parser parser;
    // One parse before timing: the parser's buffers are allocated and touched once, as they are
    // for any body after the first, so a large body measures parsing, not page faults.
    (void)parser.parse(bytes.data(), bytes.size(), true);
    for (auto _ : state) {
        auto root = parser.parse(bytes.data(), bytes.size(), true);
        if (root.error()) {
            state.SkipWithError("not JSON");
            return;
        }
        benchmark::DoNotOptimize(visit(root.value_unsafe()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// simdjson's DOM parse of the bytes and nothing else: the ceiling of any typed decode over it.
void parseOnly(benchmark::State& state, const std::string& bytes) {
    parseThen(state, bytes, [](simdjson::dom::element root) { return root.is_null(); });
    state.counters["body_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// The least any decoder of these bodies does besides building records: every value read once,
// as its type, with no key matched and nothing checked. Over the parsed DOM (the parse
// included, as a decode over it pays for both) and with simdjson's On-Demand front end, which
// reads values straight from the text with no DOM at all. Either, with the copy, bounds what
// a decoder of that kind can reach.
std::size_t readAll(simdjson::dom::element e) {
    std::size_t n = 0;
    switch (e.type()) {
        case simdjson::dom::element_type::OBJECT:
            for (simdjson::dom::object object = e.get_object().value_unsafe(); auto field : object) {
                n += field.key.size();
                n += readAll(field.value);
            }
            break;
        case simdjson::dom::element_type::ARRAY:
            for (simdjson::dom::array array = e.get_array().value_unsafe(); auto child : array) n += readAll(child);
            break;
        case simdjson::dom::element_type::STRING: n += e.get_string().value_unsafe().size(); break;
        case simdjson::dom::element_type::INT64: n += static_cast<std::size_t>(e.get_int64().value_unsafe()); break;
        case simdjson::dom::element_type::UINT64: n += static_cast<std::size_t>(e.get_uint64().value_unsafe()); break;
        case simdjson::dom::element_type::DOUBLE: n += static_cast<std::size_t>(e.get_double().value_unsafe()); break;
        case simdjson::dom::element_type::BOOL: n += e.get_bool().value_unsafe(); break;
        case simdjson::dom::element_type::NULL_VALUE: ++n; break;
    }
    return n;
}

void domReadAll(benchmark::State& state, const std::string& bytes) {
    parseThen(state, bytes, [](simdjson::dom::element root) { return readAll(root); });
}

void onDemandReadAll(benchmark::State& state, const std::string& bytes) {
    const simdjson::padded_string padded(bytes);
    try {
        for (auto _ : state) benchmark::DoNotOptimize(readAllOnDemand(padded));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Builds records with make once per iteration and counts the body's bytes; freeing them is the
// caller's cost, not the builder's, so it is left out of the time.
template <class T, class Make>
void timedBuild(benchmark::State& state, const std::string& bytes, Make make) {
    for (auto _ : state) {
        T value = make();
        benchmark::DoNotOptimize(&value);
        state.PauseTiming();
        value = T{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The codec's decode into records.
template <class T>
void typedDecode(benchmark::State& state, const std::string& bytes) {
    timedBuild<T>(state, bytes, [&] { return codec::decode<T>(bytes); });
}

// Copying the records a body decodes to: every allocation and every byte of the records written
// as a decode writes them, with no parsing and no key matching. No decoder that builds these
// records can take less time, so copy throughput over parse-only throughput bounds the ratio any
// decoder of these records reaches, and parse plus copy bounds one that works over the DOM.
template <class T>
void copyDecoded(benchmark::State& state, const std::string& bytes) {
    const auto decoded = codec::decode<T>(bytes);
    timedBuild<T>(state, bytes, [&] { return T(decoded); });
}

// Encoding the records a body decodes to back to compact text; throughput counts the text
// written, which for the service's bodies is the body without its white space.
template <class T>
void typedEncode(benchmark::State& state, const std::string& bytes) {
    const auto value = codec::decode<T>(bytes);
    std::size_t written = 0;
    for (auto _ : state) {
        auto text = codec::encode(value);
        written = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
    state.counters["text_MB"] = static_cast<double>(written) / 1e6;
}

void BM_ParseOnly(benchmark::State& state) { parseOnly(state, body()); }
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_TypedDecode(benchmark::State& state) { typedDecode<Page>(state, body()); }
BENCHMARK(BM_TypedDecode)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    auto page = codec::decode<Page>(body());
    for (auto _ : state) {
        auto text = codec::encode(page);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body().size()));
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

// A page of 1,000 content items, each a copy of the realistic fixture (categories, key terms with
// conjugations and meanings, caption segments with word-level captions) under its own id.
struct ContentPage {
    std::vector<ContentItem> items;
};
BOOST_DESCRIBE_STRUCT(ContentPage, (), (items))

const std::string& contentBody() {
    static const std::string bytes = [] {
        std::ifstream file(TAVLIO_FIXTURES_DIR "/content/content_item_full.json");
        std::stringstream text;
        text << file.rdbuf();
        const std::string item = text.str();
        const std::string idKey = "\"id\": \"";
        const auto idAt = item.find(idKey) + idKey.size();
        std::string body = "{\"items\":[";
        for (int i = 0; i < 1000; ++i) {
            if (i) body += ",";
            std::string copy = item;
            copy.insert(idAt, "bench-" + std::to_string(i) + "-");
            body += copy;
        }
        body += "]}";
        return body;
    }();
    return bytes;
}

void BM_ContentItemsParseOnly(benchmark::State& state) { parseOnly(state, contentBody()); }
BENCHMARK(BM_ContentItemsParseOnly)->Unit(benchmark::kMillisecond);

void BM_ContentItemsTypedDecode(benchmark::State& state) { typedDecode<ContentPage>(state, contentBody()); }
BENCHMARK(BM_ContentItemsTypedDecode)->Unit(benchmark::kMillisecond);

void BM_ContentItemsCopy(benchmark::State& state) { copyDecoded<ContentPage>(state, contentBody()); }
BENCHMARK(BM_ContentItemsCopy)->Unit(benchmark::kMillisecond);

void BM_ContentItemsDomReadAll(benchmark::State& state) { domReadAll(state, contentBody()); }
BENCHMARK(BM_ContentItemsDomReadAll)->Unit(benchmark::kMillisecond);

void BM_ContentItemsOnDemandReadAll(benchmark::State& state) { onDemandReadAll(state, contentBody()); }
BENCHMARK(BM_ContentItemsOnDemandReadAll)->Unit(benchmark::kMillisecond);

// Encoding the decoded items back to compact text; throughput counts the text written.
void BM_ContentItemsEncode(benchmark::State& state) { typedEncode<ContentPage>(state, contentBody()); }
BENCHMARK(BM_ContentItemsEncode)->Unit(benchmark::kMillisecond);

// Where the generator's fixtures are read from: the build's own unless --fixtures=DIR names
// another (the test suite's single run reads the small ones).
std::string generatedFixturesDir = TAVLIO_GENERATED_FIXTURES_DIR;

// A fixture the generator writes at build time, read whole. A folder without it (a mistyped
// --fixtures) is said as such, not left to fail as a body that is not JSON.
std::string generatedBody(const char* name) {
    const std::string path = generatedFixturesDir + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "bench_decode: no fixture at %s\n", path.c_str());
        std::exit(1);
    }
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lessons feed fixture: 2,500 lessons as the generator writes them at build time (about
// 43 MB of captions, completions, explanations and drills), the body the shelves load.
const std::string& feedBody() {
    static const std::string bytes = generatedBody("lessons_feed.json");
    return bytes;
}

void BM_LessonsFeedParseOnly(benchmark::State& state) { parseOnly(state, feedBody()); }
BENCHMARK(BM_LessonsFeedParseOnly)->Unit(benchmark::kMillisecond);

// The same parse with a new parser each time, as the codec parses a body larger than the
// parsers it keeps: the allocation and first touch of the parser's buffers included.
void BM_LessonsFeedParseOnlyFreshParser(benchmark::State& state) {
    const std::string& bytes = feedBody();
    for (auto _ : state) {
        simdjson::dom::parser parser;
        auto result = parser.parse(bytes.data(), bytes.size(), true);
        benchmark::DoNotOptimize(result.error());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LessonsFeedParseOnlyFreshParser)->Unit(benchmark::kMillisecond);

void BM_LessonsFeedTypedDecode(benchmark::State& state) {
    typedDecode<API::Lessons::LessonsFeedResponse>(state, feedBody());
}
BENCHMARK(BM_LessonsFeedTypedDecode)->Unit(benchmark::kMillisecond);

void BM_LessonsFeedCopy(benchmark::State& state) { copyDecoded<API::Lessons::LessonsFeedResponse>(state, feedBody()); }
BENCHMARK(BM_LessonsFeedCopy)->Unit(benchmark::kMillisecond);

void BM_LessonsFeedDomReadAll(benchmark::State& state) { domReadAll(state, feedBody()); }
BENCHMARK(BM_LessonsFeedDomReadAll)->Unit(benchmark::kMillisecond);

void BM_LessonsFeedOnDemandReadAll(benchmark::State& state) { onDemandReadAll(state, feedBody()); }
BENCHMARK(BM_LessonsFeedOnDemandReadAll)->Unit(benchmark::kMillisecond);

void BM_LessonsFeedEncode(benchmark::State& state) {
    typedEncode<API::Lessons::LessonsFeedResponse>(state, feedBody());
}
BENCHMARK(BM_LessonsFeedEncode)->Unit(benchmark::kMillisecond);

// The console output, then per body the median throughputs of this run side by side: the typed
// decode as a share of parse-only on the same bytes, and encoding beside typed decoding.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) continue;
            // With --benchmark_report_aggregates_only only the aggregates arrive: their median.
            if (run.run_type == Run::RT_Iteration) rates_[run.run_name.function_name].push_back(rate->second.value);
            else if (run.aggregate_name == "median") medians_[run.run_name.function_name] = rate->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        char line[200];
        // "copy bound": the ratio no decoder building these records can pass (copy over parse);
        // "DOM bound": the one a decoder over the parsed DOM cannot pass (parse plus copy);
        // "DOM read" and "On-Demand": the same once every value is read, over the DOM and with
        // On-Demand (reading every value plus the copy).
        std::snprintf(line, sizeof line, "\n%-14s %11s %11s %6s %12s %10s %10s %9s %10s\n", "body", "parse GB/s",
                      "typed GB/s", "ratio", "encode MB/s", "copy bound", "DOM bound", "DOM read", "On-Demand");
        out << line;
        std::vector<std::string> names;
        for (const auto& entry : rates_) names.push_back(entry.first);
        for (const auto& entry : medians_) names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        for (const auto& name : names) {
            constexpr std::string_view suffix = "ParseOnly";
            if (!name.ends_with(suffix)) continue;
            const std::string body = name.substr(0, name.size() - suffix.size());
            const double parse = median(name);
            const double typed = median(body + "TypedDecode");
            const double encode = median(body + "Encode");
            const double copy = median(body + "Copy");
            // Each bound: parse time over the time of what the decoder cannot avoid, per byte.
            const auto bound = [&](char(&text)[16], double first, double second) {
                if (first > 0 && second > 0)
                    std::snprintf(text, sizeof text, "%.0f%%", 100 * (1 / parse) / (1 / first + 1 / second));
            };
            char copyBound[16] = "-";
            char domBound[16] = "-";
            char domRead[16] = "-";
            char onDemand[16] = "-";
            if (copy > 0) std::snprintf(copyBound, sizeof copyBound, "%.0f%%", 100 * copy / parse);
            bound(domBound, parse, copy);
            bound(domRead, median(body + "DomReadAll"), copy);
            bound(onDemand, median(body + "OnDemandReadAll"), copy);
            std::snprintf(line, sizeof line, "%-14s %11.2f %11.2f %5.0f%% %12.0f %10s %10s %9s %10s\n",
                          body == "BM_" ? "Synthetic" : body.substr(3).c_str(), parse / 1e9, typed / 1e9,
                          typed > 0 ? 100 * typed / parse : 0.0, encode / 1e6, copyBound, domBound, domRead, onDemand);
            out << line;
        }
    }

private:
    // Zero for a benchmark that did not run (filtered out).
    double median(const std::string& name) const {
        auto found = rates_.find(name);
        if (found == rates_.end() || found->second.empty()) {
            auto aggregated = medians_.find(name);
            return aggregated == medians_.end() ? 0 : aggregated->second;
        }
        auto values = found->second;
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::vector<double>> rates_;
    std::map<std::string, double> medians_;
};

// The account snapshot fixture (about 3 MB): the learner, profile, tutors, the current week and
// course, past weeks, explore regions, community activity and a feed of lessons, the body every
// account check decodes.
const std::string& snapshotBody() {
    static const std::string bytes = generatedBody("account_snapshot.json");
    return bytes;
}

void BM_AccountSnapshotParseOnly(benchmark::State& state) { parseOnly(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotParseOnly)->Unit(benchmark::kMillisecond);

void BM_AccountSnapshotTypedDecode(benchmark::State& state) { typedDecode<AccountData>(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotTypedDecode)->Unit(benchmark::kMillisecond);

void BM_AccountSnapshotCopy(benchmark::State& state) { copyDecoded<AccountData>(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotCopy)->Unit(benchmark::kMillisecond);

void BM_AccountSnapshotDomReadAll(benchmark::State& state) { domReadAll(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotDomReadAll)->Unit(benchmark::kMillisecond);

void BM_AccountSnapshotOnDemandReadAll(benchmark::State& state) { onDemandReadAll(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotOnDemandReadAll)->Unit(benchmark::kMillisecond);

void BM_AccountSnapshotEncode(benchmark::State& state) { typedEncode<AccountData>(state, snapshotBody()); }
BENCHMARK(BM_AccountSnapshotEncode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Ours taken out before the library reads the rest.
    constexpr std::string_view fixturesFlag = "--fixtures=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with(fixturesFlag)) generatedFixturesDir = argument.substr(fixturesFlag.size());
        else argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
