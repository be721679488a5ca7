#include "Foundation/Console.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct Secret {
    std::string slot;
    std::string value;
};

struct State {
    std::mutex mutex;
    // Longest value first, so a secret that contains another is masked whole.
    std::vector<Secret> secrets;
    Console::Sink sink;
};
State& state() {
    static State s;
    return s;
}
constexpr std::size_t kMinimumSecretLength = 4;
constexpr std::string_view kMask = "<redacted>";

std::string redactLocked(const std::vector<Secret>& secrets, std::string_view text) {
    std::string out(text);
    for (const auto& secret : secrets) {
        std::size_t pos = 0;
        while ((pos = out.find(secret.value, pos)) != std::string::npos) {
            out.replace(pos, secret.value.size(), kMask);
            pos += kMask.size();
        }
    }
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

void registerSecret(std::string_view slot, std::string_view secret) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    eraseSlotLocked(s.secrets, slot);
    if (secret.size() < kMinimumSecretLength) return;
    const auto at = std::find_if(s.secrets.begin(), s.secrets.end(),
                                 [&](const Secret& other) { return other.value.size() < secret.size(); });
    s.secrets.insert(at, Secret{std::string(slot), std::string(secret)});
}

void forgetSecret(std::string_view slot) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    eraseSlotLocked(s.secrets, slot);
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
