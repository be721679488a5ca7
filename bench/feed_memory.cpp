// The memory of a decoded lessons feed: the heap the records hold once decoding is over, and the
// process's peak resident size while the body, the parsed document and the records coexist.
//
//   build-rel/bench/bench_feed_memory [FEED.json]

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#ifdef TAVLIO_MIMALLOC
#include <mimalloc.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Codec/Codec.hpp"
#include "Models/Lessons/LessonsFeed.hpp"

namespace {

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// With mimalloc in place of glibc's malloc, glibc's counters stay at zero: the memory mimalloc
// has committed, after it has returned what it can, stands for the heap in use.
std::size_t heapInUse() {
#ifdef TAVLIO_MIMALLOC
    mi_collect(true);
    std::size_t committed = 0;
    mi_process_info(nullptr, nullptr, nullptr, nullptr, nullptr, &committed, nullptr, nullptr);
    return committed;
#else
    return mallinfo2().uordblks + mallinfo2().hblkhd;
#endif
}

// Resident now, from /proc: what a buffer kept alive costs once its pages were touched.
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return megabytes(static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)));
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : TAVLIO_GENERATED_FIXTURES_DIR "/lessons_feed.json";
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string body = text.str();
    if (body.empty()) {
        std::fprintf(stderr, "no feed at %s\n", path.c_str());
        return 1;
    }
    const long residentBefore = peakResidentKilobytes();
    const std::size_t heapBefore = heapInUse();
    const auto feed = codec::decode<API::Lessons::LessonsFeedResponse>(body);
    malloc_trim(0);
    const std::size_t heapAfter = heapInUse();
    std::printf("body:                      %8.1f MB (%zu lessons)\n", megabytes(static_cast<double>(body.size())),
                feed.lessons.size());
    std::printf("decoded feed on the heap:  %8.1f MB\n", megabytes(static_cast<double>(heapAfter - heapBefore)));
    std::printf("peak resident, body read:  %8.1f MB\n", static_cast<double>(residentBefore) / 1024.0);
    std::printf("peak resident, decoding:   %8.1f MB\n", static_cast<double>(peakResidentKilobytes()) / 1024.0);

    // The codec releases a parser that has read a body this large; kept warm for the next one,
    // it would hold the pages its last parse touched.
    const double residentBeforeParser = residentMegabytes();
    simdjson::dom::parser parser;
    if (parser.parse(body.data(), body.size(), true).error() != simdjson::SUCCESS) return 1;
    std::printf("a warm parser would hold:  %8.1f MB resident\n", residentMegabytes() - residentBeforeParser);
    return 0;
}
