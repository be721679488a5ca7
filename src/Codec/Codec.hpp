#pragma once

// Entry points of the codec: bytes to records and records to bytes (declared in Wire.hpp for
// the layers above the records).

#include <memory>
#include <string>
#include <string_view>

#include "Codec/Codable.hpp"

namespace codec {

// JSON nesting deeper than this fails as corrupted data instead of exhausting the stack.
inline constexpr std::size_t kMaxDepth = 512;

// A parsed document. Elements handed out stay valid while the document lives.
class Document {
public:
    // Fails with DecodingError dataCorrupted "The given data was not valid JSON." for bytes
    // that are not JSON (empty, truncated, invalid UTF-8, too deep, numbers out of range).
    explicit Document(std::string_view bytes);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Element root() const { return root_; }

private:
    struct Lease;
    std::unique_ptr<Lease> lease_;
    Element root_;
};

namespace detail {
// Whatever else goes wrong while decoding (memory running out on a huge body, a library
// exception) reaches the caller as the codec's own dataCorrupted error, never as another type.
// A record's own error (any Error, such as a hand-written decoder's refusal) passes unchanged.
[[noreturn]] void rethrowAsDecodingError(std::size_t byteCount);
}  // namespace detail

template <class T>
T decode(std::string_view bytes, std::size_t budget) {
    try {
        Decoder decoder;
        decoder.limitMemory(bytes, budget);
        Document document(bytes);
        T value{};
        decodeValue(decoder, document.root(), value);
        return value;
    } catch (const Error&) {
        throw;
    } catch (...) {
        detail::rethrowAsDecodingError(bytes.size());
    }
}

template <class T>
T decodeFromValue(const JSONValue& value) {
    return decode<T>(value.serialized());
}

template <class T>
JSONValue encodeToValue(const T& value) {
    Encoder encoder;
    return encodeValue(encoder, value);
}

template <class T>
std::string encode(const T& value) {
    Encoder encoder;
    std::string text;
    writeValue(encoder, value, text);
    return text;
}

// Pretty JSON with sorted keys: what diagnostics print.
template <class T>
std::string encodePretty(const T& value) {
    return encodeToValue(value).prettySerialized();
}

// The body as a generic value when it is JSON whose top level is an object or an array;
// nothing otherwise. Never fails.
std::optional<JSONValue> jsonContainer(std::string_view bytes);

}  // namespace codec
