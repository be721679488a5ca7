#include "Foundation/Console.hpp"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

namespace {
struct Secret {
    std::string slot;
    std::string value;
    // For each prefix of value, the length of its longest proper prefix that is also its suffix:
    // what lets one left-to-right pass find every occurrence, overlapping ones included, without
    // ever stepping back in the text.
    std::vector<std::size_t> fallback;
};

struct State {
    std::mutex mutex;
    // Longest value first: the pass reads from the front how far behind it an occurrence it has
    // yet to find may begin, and so which bytes it may write.
    std::vector<Secret> secrets;
    Console::Sink sink;
};
State& state() {
    static State s;
    return s;
}
constexpr std::size_t kMinimumSecretLength = 4;
constexpr std::string_view kMask = "<redacted>";

std::vector<std::size_t> fallbackOf(std::string_view value) {
    std::vector<std::size_t> fallback(value.size(), 0);
    for (std::size_t i = 1, matched = 0; i < value.size(); ++i) {
        while (matched > 0 && value[i] != value[matched]) matched = fallback[matched - 1];
        if (value[i] == value[matched]) ++matched;
        fallback[i] = matched;
    }
    return fallback;
}

// Masks the text in one pass: every byte of every occurrence of a secret is masked, so secrets
// that overlap or contain one another show nothing of either. Each run of overlapping
// occurrences becomes one mask; occurrences that only touch stay a mask each. A byte is written
// once no occurrence still unseen can cover it, that is once the pass is a longest secret's
// length past it, so the pass holds no more than that of the text at a time. Stops once `limit`
// bytes are written (the result is then cut to exactly that).
std::string redactLocked(const std::vector<Secret>& secrets, std::string_view text,
                         std::size_t limit = std::string::npos) {
    if (secrets.empty()) return std::string(text.substr(0, limit));
    const std::size_t longest = secrets.front().value.size();
    std::string out;
    out.reserve(std::min(text.size(), limit));
    std::vector<std::size_t> matched(secrets.size(), 0);
    // Runs found but not yet written: sorted, apart; a new one always ends last of all.
    std::deque<std::pair<std::size_t, std::size_t>> runs;
    std::size_t written = 0;
    // Writes what lies before `settled`, which no occurrence yet to be found can reach.
    const auto settle = [&](std::size_t settled) {
        while (!runs.empty() && runs.front().second <= settled) {
            out.append(text.substr(written, runs.front().first - written));
            out.append(kMask);
            written = runs.front().second;
            runs.pop_front();
        }
        const std::size_t plain = runs.empty() ? settled : std::min(settled, runs.front().first);
        if (plain > written) {
            out.append(text.substr(written, plain - written));
            written = plain;
        }
    };
    // While no secret is part-way matched, the pass leaps to the next byte that starts one: plain
    // text is searched as fast as memchr reads it. next holds, for each secret, where its first
    // byte next occurs, or how far it was searched for in vain; each search only moves forward, and
    // for a start of the text it reads no further than that start could take.
    std::vector<std::size_t> next(secrets.size(), 0);
    std::size_t partial = 0;  // secrets part-way matched
    for (std::size_t i = 0; i < text.size() && out.size() < limit; ++i) {
        if (partial == 0) {
            // Every byte from i to the next start of a secret is written: past this, enough are.
            const std::size_t horizon =
                limit == std::string::npos ? text.size() : std::min(text.size(), i + (limit - out.size()) + longest);
            std::size_t nearest = horizon;
            for (std::size_t s = 0; s < secrets.size(); ++s) {
                if (next[s] <= i) next[s] = std::min(text.substr(0, horizon).find(secrets[s].value[0], i), horizon);
                nearest = std::min(nearest, next[s]);
            }
            if (nearest == text.size()) break;
            i = nearest;
        }
        for (std::size_t s = 0; s < secrets.size(); ++s) {
            const std::string& value = secrets[s].value;
            std::size_t& m = matched[s];
            const bool wasPartial = m > 0;
            while (m > 0 && text[i] != value[m]) m = secrets[s].fallback[m - 1];
            if (text[i] == value[m]) ++m;
            if (m == value.size()) {
                std::size_t start = i + 1 - value.size();
                while (!runs.empty() && runs.back().second > start) {
                    start = std::min(start, runs.back().first);
                    runs.pop_back();
                }
                runs.emplace_back(start, i + 1);
                m = secrets[s].fallback[m - 1];
            }
            if (wasPartial && m == 0) --partial;
            if (!wasPartial && m > 0) ++partial;
        }
        // An occurrence found later ends after i, so starts after i + 1 - longest.
        if (i + 2 > longest) settle(i + 2 - longest);
    }
    if (out.size() < limit) settle(text.size());
    if (out.size() > limit) out.resize(limit);
    return out;
}

void eraseSlotLocked(std::vector<Secret>& secrets, std::string_view slot) {
    std::erase_if(secrets, [&](const Secret& s) { return s.slot == slot; });
}
}  // namespace

namespace Console {

void print(std::string_view line) {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    std::string text = redactLocked(s.secrets, line);
    if (s.sink) {
        auto sink = s.sink;
        lock.unlock();
        sink(text);
        return;
    }
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void registerSecret(std::string_view slot, std::string_view secret) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    eraseSlotLocked(s.secrets, slot);
    if (secret.size() < kMinimumSecretLength) return;
    const auto at = std::find_if(s.secrets.begin(), s.secrets.end(),
                                 [&](const Secret& other) { return other.value.size() < secret.size(); });
    s.secrets.insert(at, Secret{std::string(slot), std::string(secret), fallbackOf(secret)});
}

void forgetSecret(std::string_view slot) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    eraseSlotLocked(s.secrets, slot);
}

std::size_t registeredSecrets() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.secrets.size();
}

std::string redact(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return redactLocked(s.secrets, text);
}

std::string redactedStart(std::string_view text, std::size_t bytes) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return redactLocked(s.secrets, text, bytes);
}

void setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace Console
