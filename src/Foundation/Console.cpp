#include "Foundation/Console.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct State {
    std::mutex mutex;
    std::vector<std::string> secrets;
    Console::Sink sink;
};
State& state() {
    static State s;
    return s;
}
constexpr std::size_t kMinimumSecretLength = 4;

std::string redactLocked(const std::vector<std::string>& secrets, std::string_view text) {
    std::string out(text);
    for (const auto& secret : secrets) {
        std::size_t pos = 0;
        while ((pos = out.find(secret, pos)) != std::string::npos) {
            out.replace(pos, secret.size(), "<redacted>");
            pos += 10;
        }
    }
    return out;
}
}  // namespace

namespace Console {

void print(std::string_view line) {
    auto& s = state();
    std::unique_lock lock(s.mutex);
    std::string text = s.secrets.empty() ? std::string(line) : redactLocked(s.secrets, line);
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

void registerSecret(std::string_view secret) {
    if (secret.size() < kMinimumSecretLength) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (std::find(s.secrets.begin(), s.secrets.end(), secret) == s.secrets.end()) {
        s.secrets.emplace_back(secret);
        // Longest first, so a secret that contains another is masked whole.
        std::sort(s.secrets.begin(), s.secrets.end(),
                  [](const auto& a, const auto& b) { return a.size() > b.size(); });
    }
}

void forgetSecret(std::string_view secret) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase(s.secrets, std::string(secret));
}

std::string redact(std::string_view text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return redactLocked(s.secrets, text);
}

void setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace Console
