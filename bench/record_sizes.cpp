// The size in memory of every record the models describe, largest first: what one more element
// of a list or one absent optional member costs its owner before anything it points to. Then,
// over the decoded lessons feed, account snapshot and full content item fixtures, the optional
// members whose absent values cost the most in place, with how often each is present: the
// measure for which members are held in an OptionalBox (boxed members show their box's size).
// And the records of the feed by the bytes they hold in place.
//
//   build-rel/bench/bench_record_sizes [COUNT] [FEED.json] [SNAPSHOT.json]
//       (the COUNT largest records and members, ten by default; 0: all)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Models/RecordEquality.hpp"

namespace {

struct RecordSize {
    std::string_view name;
    std::size_t bytes;
    std::size_t padding;  // what its members leave unused between and after them
};

std::vector<RecordSize>& recordSizes() {
    static std::vector<RecordSize> sizes;
    return sizes;
}

template <class T>
bool listRecord(std::string_view name) {
    std::size_t members = 0;
    boost::mp11::mp_for_each<codec::detail::Members<T>>(
        [&](auto D) { members += sizeof(std::declval<const T&>().*D.pointer); });
    recordSizes().push_back({name, sizeof(T), sizeof(T) > members ? sizeof(T) - members : 0});
    return true;
}

}  // namespace

#define TAVLIO_SIZES_JOIN2(a, b) a##b
#define TAVLIO_SIZES_JOIN(a, b) TAVLIO_SIZES_JOIN2(a, b)
#include "Models/RecordCodings.hpp"
#define TAVLIO_RECORD(T)                                                                    \
    namespace {                                                                             \
    [[maybe_unused]] const bool TAVLIO_SIZES_JOIN(listed, __COUNTER__) = listRecord<T>(#T); \
    }
#include "Models/RecordList.inc"
#undef TAVLIO_RECORD

namespace {

// One optional member over every record of a decoded body that holds it.
struct Tally {
    std::size_t inPlace = 0;  // the member's own size in its record
    std::size_t seen = 0;
    std::size_t present = 0;
};

class Census {
public:
    template <class T>
    void walk(const T& value) {
        if constexpr (codec::IsOptional<T>::value) {
            if (value) walk(*value);
        } else if constexpr (Records::detail::IsVector<T>::value) {
            for (const auto& element : value) walk(element);
        } else if constexpr (Records::detail::IsStringMap<T>::value) {
            for (const auto& entry : value) walk(entry.second);
        } else if constexpr (Records::detail::IsVariant<T>::value) {
            std::visit([&](const auto& alternative) { walk(alternative); }, value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            ++strings_;
            // Past the 15 bytes held in place, a text owns a block of its capacity.
            if (value.capacity() > 15) textBytes_ += value.capacity() + 1;
        } else if constexpr (codec::DescribedRecord<T>) {
            static const std::string record = codec::typeName<T>();
            Census::Count& count = records_[record];
            count.size = sizeof(T);
            ++count.instances;
            boost::mp11::mp_for_each<codec::detail::Members<T>>([&](auto D) {
                const auto& member = value.*D.pointer;
                using M = std::decay_t<decltype(member)>;
                if constexpr (codec::IsOptional<M>::value) {
                    Tally& tally = tallies_[record + "." + D.name];
                    tally.inPlace = sizeof(M);
                    ++tally.seen;
                    if (member) ++tally.present;
                }
                walk(member);
            });
        }
    }

    // The records that hold the most bytes in place (their count times their size), largest
    // first, and the texts' own blocks.
    void printRecords(long count) const {
        std::vector<std::pair<std::string, Count>> rows(records_.begin(), records_.end());
        const auto bytes = [](const Count& c) { return static_cast<double>(c.instances * c.size); };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return bytes(a.second) > bytes(b.second); });
        if (count > 0 && static_cast<std::size_t>(count) < rows.size()) rows.resize(static_cast<std::size_t>(count));
        std::printf("\n%-52s %8s %9s %12s\n", "record in the fixtures", "bytes", "instances", "in place MB");
        for (const auto& [name, c] : rows)
            std::printf("%-52s %8zu %9zu %12.1f\n", name.c_str(), c.size, c.instances, bytes(c) / (1024.0 * 1024.0));
        std::printf("%zu texts, %.1f MB in blocks of their own\n", strings_,
                    static_cast<double>(textBytes_) / (1024.0 * 1024.0));
    }

    // The members whose absent values hold the most bytes in place, largest first.
    void print(long count) const {
        std::vector<std::pair<std::string, Tally>> rows(tallies_.begin(), tallies_.end());
        const auto absentBytes = [](const Tally& t) { return static_cast<double>((t.seen - t.present) * t.inPlace); };
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return absentBytes(a.second) > absentBytes(b.second); });
        if (count > 0 && static_cast<std::size_t>(count) < rows.size()) rows.resize(static_cast<std::size_t>(count));
        std::printf("\n%-52s %8s %9s %8s %12s\n", "optional member", "in place", "seen", "present", "absent MB");
        for (const auto& [name, t] : rows)
            std::printf("%-52s %8zu %9zu %7.1f%% %12.1f\n", name.c_str(), t.inPlace, t.seen,
                        t.seen ? 100.0 * static_cast<double>(t.present) / static_cast<double>(t.seen) : 0.0,
                        absentBytes(t) / (1024.0 * 1024.0));
    }

private:
    struct Count {
        std::size_t size = 0;
        std::size_t instances = 0;
    };
    std::map<std::string, Tally> tallies_;
    std::map<std::string, Count> records_;
    std::size_t strings_ = 0;
    std::size_t textBytes_ = 0;
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10;
    auto sizes = recordSizes();
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const RecordSize& a, const RecordSize& b) { return a.bytes > b.bytes; });
    if (wanted > 0 && static_cast<std::size_t>(wanted) < sizes.size()) sizes.resize(static_cast<std::size_t>(wanted));
    std::printf("%-52s %8s %8s\n", "record", "bytes", "padding");
    for (const auto& size : sizes)
        std::printf("%-52.*s %8zu %8zu\n", static_cast<int>(size.name.size()), size.name.data(), size.bytes,
                    size.padding);
    std::printf("(%zu records described)\n", recordSizes().size());
    if (recordSizes().empty()) return 1;

    const std::string feedPath = argc > 2 ? argv[2] : TAVLIO_GENERATED_FIXTURES_DIR "/lessons_feed.json";
    const std::string snapshotPath = argc > 3 ? argv[3] : TAVLIO_GENERATED_FIXTURES_DIR "/account_snapshot.json";
    const std::string feed = readFile(feedPath);
    const std::string snapshot = readFile(snapshotPath);
    if (feed.empty() || snapshot.empty()) {
        std::fprintf(stderr, "no fixtures at %s, %s\n", feedPath.c_str(), snapshotPath.c_str());
        return 1;
    }
    Census feedCensus;
    feedCensus.walk(codec::decode<API::Lessons::LessonsFeedResponse>(feed));
    std::printf("\nThe lessons feed (%.1f MB):", static_cast<double>(feed.size()) / (1024.0 * 1024.0));
    feedCensus.printRecords(wanted);
    Census census = feedCensus;
    census.walk(codec::decode<AccountData>(snapshot));
    // One content item as the service sends it in full: the key terms (vocabulary uses with
    // their meanings and conjugations) that the two bodies above lack.
    const std::string item = readFile(TAVLIO_FIXTURES_DIR "/content/content_item_full.json");
    if (!item.empty()) census.walk(codec::decode<ContentItem>(item));
    std::printf("\nThe lessons feed, the account snapshot and a full content item:");
    census.print(wanted);
    return 0;
}
