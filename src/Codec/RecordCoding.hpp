#pragma once

// The generic coding of a described record: its key table, the decoder that matches the wire's
// keys to members, and the two writers. Only the sources the build generates for the record
// libraries include this header (cmake/GenerateCodable.cmake), each instantiating the codings of
// a batch of records once; every other source calls those copies through the declarations in
// CodingTraits.hpp and Wire.hpp (and the generated RecordCodings.hpp, for sources that include
// this one). A test's own records are instantiated the same way: in a source of their own named
// *.codable.cpp that the test's batches leave out, or after the generated declarations of every
// library record (Models/RecordCodings.hpp). A batch that saw these definitions without those
// declarations would compile the coding of every library record it decodes once more.

#include "Codec/Codec.hpp"

// The one instantiation of a record's coding and the entry points of Wire.hpp for it, which
// TAVLIO_CODABLE_DECLARATION declares everywhere else.
#define TAVLIO_CODABLE_INSTANTIATION(T)                                           \
    template void codec::decodeRecord<T>(codec::Decoder&, codec::Element, T&);    \
    template JSONValue codec::encodeRecord<T>(codec::Encoder&, const T&);         \
    template void codec::writeRecord<T>(codec::Encoder&, const T&, std::string&); \
    template const codec::detail::RecordKeys& codec::detail::recordKeys<T>();  \
    template T codec::decode<T>(std::string_view, std::size_t);                   \
    template T codec::decodeFromValue<T>(const JSONValue&);                       \
    template JSONValue codec::encodeToValue<T>(const T&);                         \
    template std::string codec::encode<T>(const T&);

namespace codec {

namespace detail {

// What the record's description and traits say of each member, worked out while compiling: the
// per-member work of the key table costs no code in the generated sources.
template <class T>
consteval std::array<MemberFacts, memberCount<T>> memberFacts() {
    std::array<MemberFacts, memberCount<T>> facts{};
    std::size_t i = 0;
    boost::mp11::mp_for_each<Members<T>>([&](auto D) {
        MemberFacts& f = facts[i++];
        f.key = D.name;
        if (f.key.size() > 3 && f.key.ends_with("Raw")) f.key.remove_suffix(3);
        if constexpr (requires { CodingTraits<T>::renamed; }) {
            if (auto renamed = keyOf(CodingTraits<T>::renamed, D.pointer)) f.key = *renamed;
        }
        if constexpr (requires { CodingTraits<T>::legacyKeys; }) {
            f.legacyKey = keyOf(CodingTraits<T>::legacyKeys, D.pointer).value_or(std::string_view());
        }
        if constexpr (requires { CodingTraits<T>::defaulted; }) {
            f.defaulted = holdsMember(CodingTraits<T>::defaulted, D.pointer);
        }
        if constexpr (requires { CodingTraits<T>::transient; }) {
            f.transient = holdsMember(CodingTraits<T>::transient, D.pointer);
        }
        if constexpr (requires { CodingTraits<T>::nullWhenAbsent; }) {
            f.nullWhenAbsent = holdsMember(CodingTraits<T>::nullWhenAbsent, D.pointer);
        }
    });
    return facts;
}

template <class T>
inline constexpr std::array<MemberFacts, memberCount<T>> kMemberFacts = memberFacts<T>();

template <class T>
const RecordKeys& recordKeys() {
    static const RecordKeys table(kMemberFacts<T>.data(), memberCount<T>);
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
        else decodeValue(d, *found, emplaceValue(d, out));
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

// The first reader of the two that there is, if any.
template <class Reader>
Reader readerOr(Reader first, Reader otherwise) {
    return first ? first : otherwise;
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

// The reader a legacy key names for a member, or none: the member's own reader reads it then
// (chosen where it is read: GCC takes a function's address for no constant it can test).
template <class T, class Pointer>
constexpr MemberReader<Pointer> legacyReader(Pointer member) {
    if constexpr (hasLegacyKeys<T>) return readerOf(CodingTraits<T>::legacyKeys, member);
    else return nullptr;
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

template <class T>
inline constexpr std::array<std::size_t, memberCount<T>> kReadingOrder = readingOrder<T>();

// The readers of a member as constants: no code runs to look them up.
template <class T, auto Pointer>
inline constexpr MemberReader<decltype(Pointer)> kMemberReader = memberReader<T>(Pointer);
template <class T, auto Pointer>
inline constexpr MemberReader<decltype(Pointer)> kLegacyReader = legacyReader<T>(Pointer);

// What the fields of an object hold for a record's members: found[i] is the value of the first
// field under member i's key, legacyFound[i] that of the first under its legacy key (where the
// record has legacy keys; null arrays otherwise). Unknown keys are ignored.
struct FoundMembers {
    const RecordKeys& table;
    Element* found;
    bool* present;
    Element* legacyFound;
    bool* legacyPresent;
};

// The count stays a constant of the hot loop; in line in each record's decoder, where the
// feed's decode spends its time, as a call per object costs more than the loop's code.
template <std::size_t n>
[[gnu::always_inline]] inline void matchMembers(Decoder& d, simdjson::dom::object object, const FoundMembers& m) {
    const RecordKeys::Member* members = m.table.members.data();
    const std::size_t* exactKeyLengths = m.table.exactKeyLengths.data();
    const char* const* wireKeyBytes = m.table.wireKeyBytes.data();
    std::size_t hint = 0;  // members usually arrive in declaration order
    for (auto field : object) {
        std::size_t match = n;
        const std::string_view wireKey = field.key;
        const bool snakeCase = d.keys() == KeyStyle::snakeCase;
        // Fast path: the wire key is exactly the snake_case form of a member's key.
        for (std::size_t probe = 0; snakeCase && probe < n; ++probe) {
            std::size_t i = hint + probe < n ? hint + probe : hint + probe - n;
            if (exactKeyLengths[i] == wireKey.size() && sameKeyBytes(wireKeyBytes[i], wireKey.data(), wireKey.size())) {
                match = i;
                break;
            }
        }
        if (match == n) {
            std::string_view key = snakeCase ? CodingKeys::convertFromSnakeCase(wireKey, d.scratch()) : wireKey;
            for (std::size_t i = 0; i < n; ++i)
                if (members[i].key == key) {
                    match = i;
                    break;
                }
            if (match == n && m.legacyPresent) {
                for (std::size_t i = 0; i < n; ++i)
                    if (!m.legacyPresent[i] && !members[i].legacyKey.empty() && members[i].legacyKey == key) {
                        m.legacyPresent[i] = true;
                        m.legacyFound[i] = field.value;
                    }
                continue;
            }
        }
        if (match == n) continue;  // unknown keys are ignored
        if (!m.present[match]) {
            m.present[match] = true;
            m.found[match] = field.value;
        }
        hint = match + 1 < n ? match + 1 : 0;
    }
}

// How the writers reach one member's coding without its record's type: one copy for each member
// type, not one for each member.
struct MemberCoding {
    void (*write)(Encoder& e, const void* member, std::string& out);
    JSONValue (*encode)(Encoder& e, const void* member);
    bool (*absent)(const void* member);  // an optional without a value; null for other types
};

template <class M>
void writeMember(Encoder& e, const void* member, std::string& out) {
    writeValue(e, *static_cast<const M*>(member), out);
}
template <class M>
JSONValue encodeMember(Encoder& e, const void* member) {
    return encodeValue(e, *static_cast<const M*>(member));
}
template <class M>
bool memberAbsent(const void* member) {
    return !static_cast<const M*>(member)->has_value();
}
template <class M>
constexpr MemberCoding makeMemberCoding() {
    if constexpr (IsOptional<M>::value) return {&writeMember<M>, &encodeMember<M>, &memberAbsent<M>};
    else return {&writeMember<M>, &encodeMember<M>, nullptr};
}
template <class M>
inline constexpr MemberCoding kMemberCoding = makeMemberCoding<M>();

template <class T, template <class...> class List, class... D>
constexpr std::array<const MemberCoding*, sizeof...(D)> memberCodings(List<D...>) {
    return {{&kMemberCoding<typename MemberType<std::remove_cv_t<decltype(D::pointer)>>::type>...}};
}
template <class T>
inline constexpr std::array<const MemberCoding*, memberCount<T>> kMemberCodings = memberCodings<T>(Members<T>{});

template <class T, template <class...> class List, class... D>
std::array<const void*, sizeof...(D)> memberAddresses([[maybe_unused]] const T& value, List<D...>) {
    return {{std::addressof(value.*D::pointer)...}};
}

// The two writers of a record, over its key table, the addresses of its members and their
// codings (one for each member of the table); written is scratch of as many flags, all false.
// Defined in RecordCoding.cpp: what is done for each member is compiled once, not per record.
JSONValue encodeMembers(Encoder& e, const RecordKeys& table, const void* const* members,
                        const MemberCoding* const* codings);
void writeMembers(Encoder& e, const RecordKeys& table, const void* const* members, const MemberCoding* const* codings,
                  bool* written, std::string& out);

}  // namespace detail

// The generic coding of a described record.
template <class T>
void decodeRecord(Decoder& d, Element e, T& out) {
    static_assert(detail::describesEveryMember<T>(),
                  "BOOST_DESCRIBE_STRUCT of this record does not list every member it stores");
    constexpr std::size_t N = detail::memberCount<T>;
    if (!e.is_object()) d.throwTypeMismatch("Dictionary<String, Any>", e);
    std::array<Element, N> found{};
    std::array<bool, N> present{};
    // Values under legacy keys; sized for none where the record has no legacy key.
    constexpr std::size_t L = detail::hasLegacyKeys<T> ? N : 0;
    std::array<Element, L> legacyFound{};
    std::array<bool, L> legacyPresent{};
    const detail::FoundMembers fields{detail::recordKeys<T>(), found.data(), present.data(),
                                      L > 0 ? legacyFound.data() : nullptr, L > 0 ? legacyPresent.data() : nullptr};
    detail::matchMembers<N>(d, e.get_object().value_unsafe(), fields);
    // Each member read in line, in reading order: the feed's decode spends its time here.
    const auto& table = fields.table.members;
    boost::mp11::mp_for_each<boost::mp11::mp_iota_c<N>>([&](auto K) {
        constexpr std::size_t i = detail::kReadingOrder<T>[decltype(K)::value];
        constexpr auto pointer = boost::mp11::mp_at_c<detail::Members<T>, i>::pointer;
        const auto& member = table[i];
        if (member.transient) return;
        if constexpr (L > 0) {
            if (!present[i] && legacyPresent[i]) {
                detail::decodeMember(
                    d, member.legacyKey, &legacyFound[i], member.defaulted, out.*pointer,
                    detail::readerOr(detail::kLegacyReader<T, pointer>, detail::kMemberReader<T, pointer>));
                return;
            }
        }
        detail::decodeMember(d, member.key, present[i] ? &found[i] : nullptr, member.defaulted, out.*pointer,
                             detail::kMemberReader<T, pointer>);
    });
}

template <class T>
JSONValue encodeRecord(Encoder& e, const T& value) {
    return detail::encodeMembers(e, detail::recordKeys<T>(), detail::memberAddresses(value, detail::Members<T>{}).data(),
                                 detail::kMemberCodings<T>.data());
}

template <class T>
void writeRecord(Encoder& e, const T& value, std::string& out) {
    std::array<bool, detail::memberCount<T>> written{};
    detail::writeMembers(e, detail::recordKeys<T>(), detail::memberAddresses(value, detail::Members<T>{}).data(),
                         detail::kMemberCodings<T>.data(), written.data(), out);
}

}  // namespace codec
