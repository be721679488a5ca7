/*
 * Maps each characteristic to a fixed UUID string and wraps that string in a description whose
 * value is left unset.
 */
#include "Platform/Characteristic.hpp"

std::string characteristicUUID(Characteristic characteristic) {
    switch (characteristic) {
        case Characteristic::partner: return "fb584a64-4c70-479f-a8ef-155cc3314e57";
        case Characteristic::contact: return "89b032e0-9c9f-47f3-9411-3fe6def30cec";
    }
    // Reached only by a value outside the enumeration, such as one made by a cast; the UUID is
    // then empty.
    return {};
}

MutableCharacteristic mutableCharacteristic(Characteristic characteristic) {
    return {.uuid = characteristicUUID(characteristic),
            .properties = CharacteristicProperty::notify | CharacteristicProperty::writeWithoutResponse,
            .permissions = AttributePermission::readable,
            .value = std::nullopt};
}
