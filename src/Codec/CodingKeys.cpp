#include "Codec/CodingKeys.hpp"

#include <array>

namespace {
constexpr bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Writes the converted form of key through emit(char).
template <class Emit>
void convertFromSnake(std::string_view key, Emit&& emit) {
    std::size_t first = key.find_first_not_of('_');
    if (key.empty() || first == std::string_view::npos) {
        for (char c : key) emit(c);
        return;
    }
    std::size_t last = key.find_last_not_of('_');
    std::string_view core = key.substr(first, last - first + 1);
    for (std::size_t i = 0; i < first; ++i) emit('_');
    if (core.find('_') == std::string_view::npos) {
        for (char c : core) emit(c);
    } else {
        bool firstPiece = true;
        std::size_t pos = 0;
        while (pos <= core.size()) {
            std::size_t end = core.find('_', pos);
            if (end == std::string_view::npos) end = core.size();
            std::string_view piece = core.substr(pos, end - pos);
            if (!piece.empty()) {
                for (std::size_t i = 0; i < piece.size(); ++i) {
                    char c = piece[i];
                    emit(!firstPiece && i == 0 ? toUpper(c) : toLower(c));
                }
                firstPiece = false;
            }
            pos = end + 1;
        }
    }
    for (std::size_t i = last + 1; i < key.size(); ++i) emit('_');
}
}  // namespace

namespace CodingKeys {

std::string convertFromSnakeCase(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    convertFromSnake(key, [&](char c) { out.push_back(c); });
    return out;
}

std::string_view convertFromSnakeCase(std::string_view key, std::string& scratch) {
    if (key.find('_') == std::string_view::npos) return key;
    scratch.clear();
    convertFromSnake(key, [&](char c) { scratch.push_back(c); });
    return scratch;
}

bool wireKeyMatches(std::string_view wireKey, std::string_view codingKey) {
    // Without a leading underscore the converted key starts with the wire key's first character,
    // lower-cased when the key has several pieces: most keys are told apart here.
    if (!wireKey.empty() && wireKey[0] != '_' &&
        (codingKey.empty() || (codingKey[0] != wireKey[0] && codingKey[0] != toLower(wireKey[0]))))
        return false;
    if (wireKey.find('_') == std::string_view::npos) return wireKey == codingKey;
    if (codingKey.size() > wireKey.size()) return false;  // conversion never lengthens a key
    std::size_t at = 0;
    bool ok = true;
    convertFromSnake(wireKey, [&](char c) {
        if (!ok) return;
        if (at >= codingKey.size() || codingKey[at] != c) ok = false;
        ++at;
    });
    return ok && at == codingKey.size();
}

std::string convertToSnakeCaseForEncoding(std::string_view key) {
    if (key.empty()) return std::string(key);
    std::string out;
    out.reserve(key.size() + 4);
    bool firstWord = true;
    auto emit = [&](std::size_t from, std::size_t to) {
        if (!firstWord) out.push_back('_');
        firstWord = false;
        for (std::size_t i = from; i < to; ++i) out.push_back(toLower(key[i]));
    };
    // Word boundaries as the platform encoder finds them: the next capital after the current
    // word start ends a word; a single capital followed by a lower-case letter starts the next
    // word, a run of capitals is a word of its own up to the capital before the next lower-case.
    std::size_t wordStart = 0;
    std::size_t search = 1;
    while (true) {
        std::size_t upper = search;
        while (upper < key.size() && !isUpper(key[upper])) ++upper;
        if (upper >= key.size()) break;
        emit(wordStart, upper);
        std::size_t lower = upper;
        while (lower < key.size() && !isLower(key[lower])) ++lower;
        if (lower >= key.size()) {
            wordStart = upper;
            break;
        }
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            emit(upper, lower - 1);
            wordStart = lower - 1;
        }
        search = lower + 1;
    }
    emit(wordStart, key.size());
    return out;
}

std::string convertToSnakeCase(std::string_view key) {
    // Step 1: "([A-Z]+)([A-Z][a-z]|[0-9])" -> "$1_$2". A match can only start at the first
    // capital of a run: the greedy run ends in a digit, or gives back its last capital when
    // a lower-case letter follows; starting later in the run never matches where the start
    // of the run did not.
    const std::size_t n = key.size();
    std::string step1;
    step1.reserve(n + 4);
    std::size_t i = 0;
    while (i < n) {
        if (!isUpper(key[i])) {
            step1.push_back(key[i++]);
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < n && isUpper(key[runEnd])) ++runEnd;
        if (runEnd < n && isDigit(key[runEnd])) {
            step1.append(key.substr(i, runEnd - i));
            step1.push_back('_');
            step1.push_back(key[runEnd]);
            i = runEnd + 1;
        } else if (runEnd - 1 > i && runEnd < n && isLower(key[runEnd])) {
            step1.append(key.substr(i, runEnd - 1 - i));
            step1.push_back('_');
            step1.push_back(key[runEnd - 1]);
            step1.push_back(key[runEnd]);
            i = runEnd + 1;
        } else {
            step1.append(key.substr(i, runEnd - i));
            i = runEnd;
        }
    }
    // Step 2: "([a-z0-9])([A-Z])" -> "$1_$2", non-overlapping from the left.
    std::string step2;
    step2.reserve(step1.size() + 4);
    std::size_t j = 0;
    while (j < step1.size()) {
        if (j + 1 < step1.size() && (isLower(step1[j]) || isDigit(step1[j])) && isUpper(step1[j + 1])) {
            step2.push_back(step1[j]);
            step2.push_back('_');
            step2.push_back(step1[j + 1]);
            j += 2;
        } else {
            step2.push_back(step1[j++]);
        }
    }
    for (char& c : step2) c = toLower(c);
    return step2;
}

}  // namespace CodingKeys
