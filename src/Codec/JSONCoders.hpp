#pragma once

// The app's own JSON coders, one of each kept for the process: unlike the service's bodies, keys
// are written and read exactly as the record's coding keys (no snake_case conversion). Dates are
// written as ISO 8601 text ("2024-05-01T09:30:00Z") and read as ISO 8601 with a time-zone
// designator and no fractional seconds, else as a "yyyy-MM-dd" day at midnight UTC, else they fail
// with dataCorrupted "Unable to parse date string: <text>" at the date's coding path.
//
// Both are stateless: each call decodes or encodes with a codec of its own, so the shared ones
// may be used from any thread.

#include <string>
#include <string_view>

#include "Codec/Codec.hpp"

class JSONDecoder {
public:
    static const JSONDecoder& shared();

    // Fails with DecodingError, as codec::decode does.
    template <class T>
    T decode(std::string_view bytes) const {
        try {
            codec::Document document(bytes);
            codec::Decoder decoder(keys_);
            T value{};
            codec::decodeValue(decoder, document.root(), value);
            return value;
        } catch (const Error&) {
            throw;
        } catch (...) {
            codec::detail::rethrowAsDecodingError(bytes.size());
        }
    }

private:
    JSONDecoder() = default;
    codec::KeyStyle keys_ = codec::KeyStyle::codingKeys;
};

class JSONEncoder {
public:
    static const JSONEncoder& shared();

    // Compact JSON text; absent optionals are left out.
    template <class T>
    std::string encode(const T& value) const {
        codec::Encoder encoder(keys_);
        std::string text;
        codec::writeValue(encoder, value, text);
        return text;
    }

    template <class T>
    JSONValue encodeToValue(const T& value) const {
        codec::Encoder encoder(keys_);
        return codec::encodeValue(encoder, value);
    }

private:
    JSONEncoder() = default;
    codec::KeyStyle keys_ = codec::KeyStyle::codingKeys;
};
