#pragma once

// The codec's entry points as declarations, for the layers above the records: the service
// client, the services and the shell decode and encode records without parsing the codec's
// templates or the JSON parser. Codec.hpp defines them; the sources the build generates for the
// record libraries instantiate them once for every described record. A source that decodes or
// encodes anything else (a list of records at the top of a body, a test's own record) includes
// Codec.hpp and instantiates what it uses.

#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Codec/CodingTraits.hpp"
#include "Codec/DecodingError.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec {

// No bound on the memory a decode may take: the app's own files, the samples it carries.
inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

// A value of type T from a service body, with the service's key and date rules; fails with
// DecodingError. budget bounds the memory the decode may take at any time, in bytes: what the
// parse could take (parseMemoryBound), checked before parsing, and then what the records built
// from it hold, counted as they are built, beside what the parse still holds (its document, or
// the whole of a parser lent to a small body). A body past it is refused as data corrupted, and
// nothing of it is kept.
template <class T>
T decode(std::string_view bytes, std::size_t budget = kUnbounded);

// T from an already-built JSON value (a dictionary handed over by another client).
template <class T>
T decodeFromValue(const JSONValue& value);

// The JSON value of a record, keys converted to snake_case, absent optionals left out.
template <class T>
JSONValue encodeToValue(const T& value);

// Compact JSON text of a record: what a request body carries.
template <class T>
std::string encode(const T& value);

// Parses any JSON into a generic value; fails like decode.
JSONValue parseJSON(std::string_view bytes);

// The most memory parsing these bytes can take, in bytes, found before parsing from a count of
// the characters that shape a parse: the padded copy of the body, the index of its structure
// and the parsed document (its tape and its strings). A dense body (a number every two bytes)
// takes about 14 bytes per byte; a body of records and text, 5 or 6. What decoding builds from
// the parsed document comes on top (decode counts it as it is built).
std::size_t parseMemoryBound(std::string_view bytes);

namespace detail {

// What a record's description and traits say of one member: its coding key (the declared name,
// less a "Raw" suffix, or the name the traits give it), a legacy key and its flags.
struct MemberFacts {
    std::string_view key;
    std::string_view legacyKey;    // read only without key; empty: none
    bool defaulted = false;        // keeps its value when the key is missing or null
    bool transient = false;        // never read, never written
    bool nullWhenAbsent = false;   // an absent optional is written as null
};

// A record's keys as the wire spells them, and what its traits say of each member, in
// declaration order.
struct RecordKeys {
    struct Member : MemberFacts {
        std::string wireKey;  // encoding direction
        // A wire key equal to wireKey names the member without conversion when the key rule
        // maps wireKey back to key (not so for keys with a capital run, like "thumbnailURL").
        // The length such a key has: that of wireKey where it maps back, and a length no key
        // has where it does not.
        std::size_t exactKeyLength = 0;
        std::string quotedWireKey;  // "\"wire_key\":", as written
        // The nearest earlier written member under the same wire key (the member count for
        // none): of members that share a key only the first one present is written, as an
        // object keeps it.
        std::size_t sameKeyBefore = 0;
    };
    std::vector<Member> members;
    // What matching a wire key reads of every member, side by side, so that probing the
    // members for a key walks two small arrays rather than the entries.
    std::vector<std::size_t> exactKeyLengths;
    std::vector<const char*> wireKeyBytes;

    RecordKeys(const MemberFacts* facts, std::size_t count);
    // wireKeyBytes points into members' own texts: a table stays where it was built.
    RecordKeys(const RecordKeys&) = delete;
    RecordKeys& operator=(const RecordKeys&) = delete;
};

// Built once per record on first use; defined in RecordCoding.hpp.
template <class T>
const RecordKeys& recordKeys();

}  // namespace detail

}  // namespace codec

// A record's coding and the entry points above for it, declared so that no source but the one
// that instantiates them (TAVLIO_CODABLE_INSTANTIATION in RecordCoding.hpp) compiles them: the
// generated sources do this for every record of the libraries, a test for records of its own.
#define TAVLIO_CODABLE_DECLARATION(T)                                                    \
    extern template void codec::decodeRecord<T>(codec::Decoder&, codec::Element, T&);    \
    extern template JSONValue codec::encodeRecord<T>(codec::Encoder&, const T&);         \
    extern template void codec::writeRecord<T>(codec::Encoder&, const T&, std::string&); \
    extern template const codec::detail::RecordKeys& codec::detail::recordKeys<T>();  \
    extern template T codec::decode<T>(std::string_view, std::size_t);                   \
    extern template T codec::decodeFromValue<T>(const JSONValue&);                       \
    extern template JSONValue codec::encodeToValue<T>(const T&);                         \
    extern template std::string codec::encode<T>(const T&);
