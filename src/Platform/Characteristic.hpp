#pragma once

// The two Bluetooth characteristics the phone client's proximity exchange advertises, and the
// mutable characteristic a peripheral publishes for each. There is no Bluetooth stack behind
// this on the desktop: the characteristic is a plain description of what is advertised.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Codec/CodingTraits.hpp"

enum class Characteristic { partner, contact };

template <>
struct codec::EnumStrings<Characteristic> {
    static constexpr auto table = codec::stringTable<Characteristic>({
        {Characteristic::partner, "partner"},
        {Characteristic::contact, "contact"},
    });
};

// The property and permission bits of a characteristic, as Bluetooth LE numbers them.
namespace CharacteristicProperty {
inline constexpr std::uint8_t writeWithoutResponse = 0x04;
inline constexpr std::uint8_t notify = 0x10;
}  // namespace CharacteristicProperty
namespace AttributePermission {
inline constexpr std::uint8_t readable = 0x01;
}  // namespace AttributePermission

struct MutableCharacteristic {
    std::string uuid;  // lower-case standard form
    std::uint8_t properties = 0;
    std::uint8_t permissions = 0;
    std::optional<std::vector<std::uint8_t>> value;  // none: the value is supplied on demand
    bool operator==(const MutableCharacteristic&) const = default;
};

// The characteristic's UUID.
std::string characteristicUUID(Characteristic characteristic);
// A new characteristic for the case: notify and write without response, readable, no value.
MutableCharacteristic mutableCharacteristic(Characteristic characteristic);
