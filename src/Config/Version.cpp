/*
 * Supplies the compiled-in version string, compares dotted versions and builds the version error.
 * A comparison splits each text at its dots, parses the pieces as signed integers and compares the
 * two triples. Text that doesn't yield exactly three numbers gives no answer rather than false, so
 * callers have a third outcome to handle.
 */
#include "Config/Version.hpp"

#include <array>
#include <charconv>
#include <vector>

#include "Config/BuildInfo.hpp"

static_assert(BuildInfo::shortVersion[0] != '\0', "the bundle needs a short version string (TAVLIO_SHORT_VERSION)");

namespace {

// A whole component as a decimal integer: an optional sign, then digits only.
std::optional<std::int64_t> parseComponent(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Stops an empty component, a lone sign and a doubled sign such as "+-1".
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Fails on a value beyond 64 bits and on leftover characters, so "2-beta" is no number at all
    // rather than 2.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    constexpr std::uint64_t maximum = static_cast<std::uint64_t>(INT64_MAX);
    if (!negative && magnitude > maximum) return std::nullopt;
    if (negative && magnitude > maximum + 1) return std::nullopt;
    // The magnitude of INT64_MIN is one above INT64_MAX, so it can't be cast and then negated like
    // the others.
    if (negative) return magnitude == maximum + 1 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::array<std::int64_t, 3>> parseVersion(std::string_view text) {
    std::vector<std::int64_t> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view component = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // A piece that doesn't parse is skipped: "1.4.beta.2" gives 1, 4, 2, while "1.4.2-beta"
        // leaves two numbers and so no version.
        if (auto number = parseComponent(component)) numbers.push_back(*number);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    return std::array<std::int64_t, 3>{numbers[0], numbers[1], numbers[2]};
}

const char* kindName(VersionError::Kind kind) {
    return kind == VersionError::Kind::invalidBundleInfo ? "invalidBundleInfo" : "invalidResponse";
}

}  // namespace

namespace Version {

const std::string& current() {
    static const std::string value(BuildInfo::shortVersion);
    return value;
}

std::optional<bool> isNewer(std::string_view tested, std::string_view reference) {
    const auto a = parseVersion(tested);
    const auto b = parseVersion(reference);
    if (!a || !b) return std::nullopt;
    // Arrays compare element by element from the major number: 1.10.0 is newer than 1.9.9 because
    // 10 > 9. Equal versions give false.
    return *a > *b;
}

std::string format(std::string_view separator, std::int64_t major, std::int64_t minor, std::int64_t patch) {
    std::string out = std::to_string(major);
    out += separator;
    out += std::to_string(minor);
    out += separator;
    out += std::to_string(patch);
    return out;
}

}  // namespace Version

// The message contains the enumerator's number, 0 or 1, so reordering Kind changes it.
VersionError::VersionError(Kind kind)
    : Error("Tavlio.VersionError", static_cast<long>(kind),
            std::string("The operation couldn\u2019t be completed. (Tavlio.VersionError error ") +
                std::to_string(static_cast<int>(kind)) + ".)",
            {{"case", kindName(kind)}}),
      kind_(kind) {}
