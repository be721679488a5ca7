/*
 * Maps keys to and from their strings through the codec's enum templates, and builds the full key
 * list once, on first use.
 */
#include "Config/UserDefaultsKey.hpp"

std::string_view rawValue(UserDefaultsKey key) { return codec::rawValue(key); }

std::optional<UserDefaultsKey> userDefaultsKeyFromRawValue(std::string_view raw) {
    return codec::enumFromRawValue<UserDefaultsKey>(raw);
}

const std::vector<UserDefaultsKey>& allUserDefaultsKeys() {
    static const std::vector<UserDefaultsKey> cases = codec::allCases<UserDefaultsKey>();
    return cases;
}
