#pragma once

// The generic coding of a described record: its key table, the decoder that matches the wire's
// keys to members, and the two writers. Only the sources the build generates for the record
// libraries include this header (cmake/GenerateCodable.cmake), each instantiating the codings of
// a batch of records once; every other source calls those copies through the declarations in
// CodingTraits.hpp and Wire.hpp (and the generated RecordCodings.hpp, for sources that include
// this one). A test that describes records of its own includes it too.

#include "Codec/Codec.hpp"

// What the generated sources write for each record: its coding and the entry points of Wire.hpp
// for it, declared for every record (so that no other source compiles them again) and
// instantiated once.
#define TAVLIO_CODABLE_DECLARATION(T)                                                    \
    extern template void codec::decodeRecord<T>(codec::Decoder&, codec::Element, T&);    \
    extern template JSONValue codec::encodeRecord<T>(codec::Encoder&, const T&);         \
    extern template void codec::writeRecord<T>(codec::Encoder&, const T&, std::string&); \
    extern template const codec::detail::RecordKeys<T>& codec::detail::recordKeys<T>();  \
    extern template T codec::decode<T>(std::string_view);                                \
    extern template T codec::decodeFromValue<T>(const JSONValue&);                       \
    extern template JSONValue codec::encodeToValue<T>(const T&);                         \
    extern template std::string codec::encode<T>(const T&);

#define TAVLIO_CODABLE_INSTANTIATION(T)                                           \
    template void codec::decodeRecord<T>(codec::Decoder&, codec::Element, T&);    \
    template JSONValue codec::encodeRecord<T>(codec::Encoder&, const T&);         \
    template void codec::writeRecord<T>(codec::Encoder&, const T&, std::string&); \
    template const codec::detail::RecordKeys<T>& codec::detail::recordKeys<T>();  \
    template T codec::decode<T>(std::string_view);                                \
    template T codec::decodeFromValue<T>(const JSONValue&);                       \
    template JSONValue codec::encodeToValue<T>(const T&);                         \
    template std::string codec::encode<T>(const T&);

namespace codec {

namespace detail {

template <class T>
const RecordKeys<T>& recordKeys() {
    static const RecordKeys<T> table = [] {
        RecordKeys<T> t;
        std::size_t i = 0;
        boost::mp11::mp_for_each<Members<T>>([&](auto D) {
            std::string_view name = D.name;
            std::string_view key = name;
            if (key.size() > 3 && key.ends_with("Raw")) key.remove_suffix(3);
            if constexpr (requires { CodingTraits<T>::renamed; }) {
                if (auto renamed = keyOf(CodingTraits<T>::renamed, D.pointer)) key = *renamed;
            }
            if constexpr (requires { CodingTraits<T>::legacyKeys; }) {
                t.legacyKeys[i] = keyOf(CodingTraits<T>::legacyKeys, D.pointer).value_or(std::string_view());
            }
            if constexpr (requires { CodingTraits<T>::defaulted; }) {
                t.defaulted[i] = holdsMember(CodingTraits<T>::defaulted, D.pointer);
            }
            if constexpr (requires { CodingTraits<T>::transient; }) {
                t.transient[i] = holdsMember(CodingTraits<T>::transient, D.pointer);
            }
            if constexpr (requires { CodingTraits<T>::nullWhenAbsent; }) {
                t.nullWhenAbsent[i] = holdsMember(CodingTraits<T>::nullWhenAbsent, D.pointer);
            }
            t.keys[i] = key;
            t.wireKeys[i] = CodingKeys::convertToSnakeCaseForEncoding(key);
            const bool roundTrips = CodingKeys::convertFromSnakeCase(t.wireKeys[i]) == key;
            t.exactKeyLength[i] = roundTrips ? t.wireKeys[i].size() : std::string_view::npos;
            writeJSONString(t.quotedWireKeys[i], t.wireKeys[i]);
            t.quotedWireKeys[i].push_back(':');
            ++i;
        });
        for (std::size_t m = 0; m < memberCount<T>; ++m) {
            t.sameKeyBefore[m] = memberCount<T>;
            for (std::size_t j = m; j-- > 0;)
                if (!t.transient[j] && t.wireKeys[j] == t.wireKeys[m]) {
                    t.sameKeyBefore[m] = j;
                    break;
                }
        }
        return t;
    }();
    return table;
}

// Do two keys of the same length hold the same bytes? Keys are short: words compared in line
// cost less than a call to memcmp for every member probed.
inline bool sameKeyBytes(const char* a, const char* b, std::size_t n) {
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; n > 0; --n)
        if (*a++ != *b++) return false;
    return true;
}

// The member's value under key (found is nothing when the key is missing), read by read when
// the record's traits name a reader for it and by its coding otherwise.
template <class M>
void decodeMember(Decoder& d, std::string_view key, const Element* found, bool defaulted, M& out,
                  void (*read)(Decoder&, Element, M&)) {
    if constexpr (IsOptional<M>::value) {
        if (!found || found->is_null()) {
            out.reset();
            return;
        }
        PathScope scope(d, key);
        if (read) read(d, *found, out);
        else decodeValue(d, *found, out.emplace());
    } else {
        if (!found) {
            if (defaulted) return;
            d.throwKeyNotFound(key);
        }
        PathScope scope(d, key);
        if (found->is_null()) {
            if (defaulted) return;
            if constexpr (!acceptsNull<M>()) d.throwValueNotFound(expectedTypeName<M>());
        }
        if (read) read(d, *found, out);
        else decodeValue(d, *found, out);
    }
}

template <class T>
constexpr bool hasLegacyKeys = requires {
    CodingTraits<T>::legacyKeys;
};

// The reader the traits name for a member, or none.
template <class T, class Pointer>
constexpr MemberReader<Pointer> memberReader(Pointer member) {
    if constexpr (requires { CodingTraits<T>::readers; }) return readerOf(CodingTraits<T>::readers, member);
    else return nullptr;
}

template <class T, class Pointer>
constexpr MemberReader<Pointer> legacyReader(Pointer member) {
    if constexpr (hasLegacyKeys<T>) {
        if (auto read = readerOf(CodingTraits<T>::legacyKeys, member)) return read;
    }
    return memberReader<T>(member);
}

// The index of a member in the record's description.
template <class T, class Pointer>
constexpr std::size_t memberIndex(Pointer member) {
    std::size_t index = memberCount<T>;
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto D) {
        if constexpr (std::is_same_v<std::remove_cv_t<decltype(D.pointer)>, Pointer>) {
            if (D.pointer == member) index = i;
        }
        ++i;
    });
    return index;
}

// The index of each member in the order decoding reads them: those the traits read first, then
// the others in declaration order.
template <class T>
consteval std::array<std::size_t, memberCount<T>> readingOrder() {
    std::array<std::size_t, memberCount<T>> order{};
    std::array<bool, memberCount<T>> placed{};
    std::size_t next = 0;
    const auto place = [&](std::size_t i) {
        if (placed[i]) return;
        placed[i] = true;
        order[next++] = i;
    };
    if constexpr (requires { CodingTraits<T>::readFirst; })
        std::apply([&](const auto... first) { (place(memberIndex<T>(first)), ...); }, CodingTraits<T>::readFirst);
    for (std::size_t i = 0; i < memberCount<T>; ++i) place(i);
    return order;
}

}  // namespace detail

// The generic coding of a described record.
template <class T>
void decodeRecord(Decoder& d, Element e, T& out) {
    static_assert(detail::describesEveryMember<T>(),
                  "BOOST_DESCRIBE_STRUCT of this record does not list every member it stores");
    constexpr std::size_t N = detail::memberCount<T>;
    if (!e.is_object()) d.throwTypeMismatch("Dictionary<String, Any>", e);
    const auto& table = detail::recordKeys<T>();
    std::array<Element, N> found{};
    std::array<bool, N> present{};
    // Values under legacy keys; sized for none where the record has no legacy key.
    constexpr std::size_t L = detail::hasLegacyKeys<T> ? N : 0;
    std::array<Element, L> legacyFound{};
    std::array<bool, L> legacyPresent{};
    const simdjson::dom::object object = e.get_object().value_unsafe();
    std::size_t hint = 0;  // members usually arrive in declaration order
    for (auto field : object) {
        std::size_t match = N;
        const std::string_view wireKey = field.key;
        const bool snakeCase = d.keys() == KeyStyle::snakeCase;
        // Fast path: the wire key is exactly the snake_case form of a member's key.
        for (std::size_t probe = 0; snakeCase && probe < N; ++probe) {
            std::size_t i = hint + probe < N ? hint + probe : hint + probe - N;
            if (table.exactKeyLength[i] == wireKey.size() &&
                detail::sameKeyBytes(table.wireKeys[i].data(), wireKey.data(), wireKey.size())) {
                match = i;
                break;
            }
        }
        if (match == N) {
            std::string_view key = snakeCase ? CodingKeys::convertFromSnakeCase(wireKey, d.scratch()) : wireKey;
            for (std::size_t i = 0; i < N; ++i)
                if (table.keys[i] == key) {
                    match = i;
                    break;
                }
            if constexpr (L > 0) {
                if (match == N) {
                    for (std::size_t i = 0; i < L; ++i)
                        if (!legacyPresent[i] && !table.legacyKeys[i].empty() && table.legacyKeys[i] == key) {
                            legacyPresent[i] = true;
                            legacyFound[i] = field.value;
                        }
                    continue;
                }
            }
        }
        if (match == N) continue;  // unknown keys are ignored
        if (!present[match]) {
            present[match] = true;
            found[match] = field.value;
        }
        hint = match + 1 < N ? match + 1 : 0;
    }
    boost::mp11::mp_for_each<boost::mp11::mp_iota_c<N>>([&](auto K) {
        constexpr std::size_t i = detail::readingOrder<T>()[decltype(K)::value];
        constexpr auto pointer = boost::mp11::mp_at_c<detail::Members<T>, i>::pointer;
        if (table.transient[i]) return;
        if constexpr (L > 0) {
            if (!present[i] && legacyPresent[i]) {
                detail::decodeMember(d, table.legacyKeys[i], &legacyFound[i], table.defaulted[i], out.*pointer,
                                     detail::legacyReader<T>(pointer));
                return;
            }
        }
        detail::decodeMember(d, table.keys[i], present[i] ? &found[i] : nullptr, table.defaulted[i], out.*pointer,
                             detail::memberReader<T>(pointer));
    });
}

template <class T>
JSONValue encodeRecord(Encoder& e, const T& value) {
    const auto& table = detail::recordKeys<T>();
    const bool snakeCase = e.keys() == KeyStyle::snakeCase;
    JSONValue::Object object;
    std::size_t i = 0;
    boost::mp11::mp_for_each<detail::Members<T>>([&](auto D) {
        const auto& member = value.*D.pointer;
        bool absent = false;
        if constexpr (IsOptional<std::decay_t<decltype(member)>>::value) absent = !member.has_value();
        if (table.transient[i]) {
            // lives in memory only
        } else if (!absent) {
            e.pushKey(table.keys[i]);
            object.emplace(snakeCase ? table.wireKeys[i] : std::string(table.keys[i]), encodeValue(e, member));
            e.pop();
        } else if (table.nullWhenAbsent[i]) {
            object.emplace(snakeCase ? table.wireKeys[i] : std::string(table.keys[i]), JSONValue());
        }
        ++i;
    });
    return JSONValue(std::move(object));
}

template <class T>
void writeRecord(Encoder& e, const T& value, std::string& out) {
    constexpr std::size_t N = detail::memberCount<T>;
    const auto& table = detail::recordKeys<T>();
    std::array<bool, N> written{};
    out.push_back('{');
    bool first = true;
    std::size_t i = 0;
    boost::mp11::mp_for_each<detail::Members<T>>([&](auto D) {
        const auto& member = value.*D.pointer;
        bool absent = false;
        if constexpr (IsOptional<std::decay_t<decltype(member)>>::value) absent = !member.has_value();
        bool shadowed = false;
        for (std::size_t j = table.sameKeyBefore[i]; j < N && !shadowed; j = table.sameKeyBefore[j])
            shadowed = written[j];
        if (!table.transient[i] && !shadowed && (!absent || table.nullWhenAbsent[i])) {
            written[i] = true;
            if (!first) out.push_back(',');
            first = false;
            if (e.keys() == KeyStyle::snakeCase) {
                out += table.quotedWireKeys[i];
            } else {
                writeJSONString(out, table.keys[i]);
                out.push_back(':');
            }
            if (absent) {
                out += "null";
            } else {
                const std::string_view key = table.keys[i];
                writeValueAt(e, member, out, [key] { return CodingKey::member(std::string(key)); });
            }
        }
        ++i;
    });
    out.push_back('}');
}

}  // namespace codec
