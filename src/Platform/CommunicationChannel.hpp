#pragma once

// The channel a support conversation arrives through. A channel this build does not know reads
// as `unknown`, never as an error.

#include "Codec/CodingTraits.hpp"

enum class CommunicationChannel { APPLE_BUSINESS_CHAT, unknown };

template <>
struct codec::EnumStrings<CommunicationChannel> {
    static constexpr auto table = codec::stringTable<CommunicationChannel>({
        {CommunicationChannel::APPLE_BUSINESS_CHAT, "APPLE_BUSINESS_CHAT"},
        {CommunicationChannel::unknown, "unknown"},
    });
    static constexpr CommunicationChannel fallback = CommunicationChannel::unknown;
};
