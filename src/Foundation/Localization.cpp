/*
 * Looks up texts through one replaceable, process-wide provider and fills placeholders in format
 * texts. A lookup takes its own reference to the provider under the mutex, then calls it unlocked
 * and falls back when it has no answer. Formatting is separate: it touches no shared state and
 * makes one pass over the text.
 */
#include "Foundation/Localization.hpp"

#include <charconv>
#include <memory>
#include <mutex>

namespace {

struct Shared {
    std::mutex mutex;
    std::shared_ptr<const Localization::Provider> provider;
};

Shared& shared() {
    static Shared instance;
    return instance;
}

}  // namespace

void Localization::setProvider(Provider provider) {
    // An empty function becomes a null pointer here, so lookups need to test only the pointer.
    auto installed = provider ? std::make_shared<const Provider>(std::move(provider)) : nullptr;
    std::scoped_lock lock(shared().mutex);
    shared().provider = std::move(installed);
}

std::string Localization::localizedString(std::string_view key, std::string_view table,
                                          std::optional<std::string_view> englishText) {
    std::shared_ptr<const Provider> provider;
    {
        // The lock covers only the pointer copy. The provider may therefore call back into this
        // namespace without deadlock, and one replaced meanwhile stays alive until this call is
        // done with it.
        std::scoped_lock lock(shared().mutex);
        provider = shared().provider;
    }
    if (provider) {
        // An empty text from the provider is still an answer; only nullopt leads to the fallback.
        if (auto text = (*provider)(key, table)) return *text;
    }
    return std::string(englishText.value_or(key));
}

std::string Localization::format(std::string_view formatText, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(formatText.size());
    // Only unnumbered placeholders advance this, so in "%2$@ %@" the second one takes the first
    // argument. Inserted arguments are not scanned again, so a "%" inside one stays as it is.
    std::size_t next = 0;
    for (std::size_t i = 0; i < formatText.size(); ++i) {
        if (formatText[i] != '%') {
            out += formatText[i];
            continue;
        }
        std::string_view rest = formatText.substr(i + 1);
        if (rest.starts_with('%')) {
            out += '%';
            ++i;
            continue;
        }
        // Optional position "n$".
        std::size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        std::optional<std::size_t> position;
        std::string_view spec = rest;
        if (digits > 0 && digits < rest.size() && rest[digits] == '$') {
            // A position too large to read (a translator's typo of many digits) names no
            // argument, like position 0: the placeholder stays as written.
            std::size_t value = 0;
            const auto [end, error] = std::from_chars(rest.data(), rest.data() + digits, value);
            position = error == std::errc() && end == rest.data() + digits ? value : 0;
            spec = rest.substr(digits + 1);
        }
        std::size_t specLength = spec.starts_with('@')     ? 1
                                 : spec.starts_with("lld") ? 3
                                 : spec.starts_with('d')   ? 1
                                                           : 0;
        // Not a known placeholder: only the "%" is written here, and the loop copies what follows
        // as plain text, so "%5x" comes out unchanged.
        if (specLength == 0) {
            out += '%';
            continue;
        }
        std::size_t index = position ? *position - 1 : next++;
        // Counts the characters after the "%": for "%1$@" that is 1 + 1 + 1 = 3, and the loop's
        // own ++i steps over the "%" itself.
        std::size_t consumed = (position ? digits + 1 : 0) + specLength;
        // Position 0 made the subtraction above wrap round, so the index is set to one that is out
        // of range by definition.
        if (position && *position == 0) index = arguments.size();
        if (index < arguments.size()) out += arguments[index];
        else out.append(formatText.substr(i, consumed + 1));
        i += consumed;
    }
    return out;
}
