#pragma once

// The codec's entry points as declarations, for the layers above the records: the service
// client, the services and the shell decode and encode records without parsing the codec's
// templates or the JSON parser. Codec.hpp defines them; the sources the build generates for the
// record libraries instantiate them once for every described record. A source that decodes or
// encodes anything else (a list of records at the top of a body, a test's own record) includes
// Codec.hpp and instantiates what it uses.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "Codec/CodingTraits.hpp"
#include "Codec/DecodingError.hpp"
#include "Foundation/JSONValue.hpp"

namespace codec {

// A value of type T from a service body, with the service's key and date rules; fails with
// DecodingError.
template <class T>
T decode(std::string_view bytes);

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

namespace detail {

// A record's keys as the wire spells them, and what its traits say of each member.
template <class T>
struct RecordKeys {
    std::array<std::string_view, memberCount<T>> keys{};
    std::array<bool, memberCount<T>> defaulted{};
    std::array<bool, memberCount<T>> transient{};               // never read, never written
    std::array<bool, memberCount<T>> nullWhenAbsent{};          // an absent optional is written as null
    std::array<std::string_view, memberCount<T>> legacyKeys{};  // read only without keys[i]; empty: none
    std::array<std::string, memberCount<T>> wireKeys{};         // encoding direction
    // A wire key equal to wireKeys[i] names member i without conversion when the key rule
    // maps wireKeys[i] back to keys[i] (not so for keys with a capital run, like "thumbnailURL").
    // The length such a key has: that of wireKeys[i] where it maps back, and a length no key
    // has where it does not.
    std::array<std::size_t, memberCount<T>> exactKeyLength{};
    std::array<std::string, memberCount<T>> quotedWireKeys{};  // "\"wire_key\":", as written
    // The nearest earlier written member under the same wire key (memberCount<T> for none): of
    // members that share a key only the first one present is written, as an object keeps it.
    std::array<std::size_t, memberCount<T>> sameKeyBefore{};
};

// Built once per record on first use; defined in RecordCoding.hpp.
template <class T>
const RecordKeys<T>& recordKeys();

}  // namespace detail

}  // namespace codec
