#pragma once

// What a record or an enumeration declares about its JSON form, without the JSON parser: a
// header that holds only an enumeration's table or a record's traits includes this one, and
// only code that decodes or encodes includes Codable.hpp.
//
//   CodingTraits<T>   renamed keys, members that keep their default when the key is missing
//                     or null, a display name for diagnostics; members named by pointer:
//
//       template <> struct codec::CodingTraits<ContentItem> {
//           static constexpr auto defaulted = codec::members(&ContentItem::hasVideo);
//           static constexpr auto renamed = codec::members(codec::rename(&VocabTermMeaning::register_, "register"));
//           static constexpr std::string_view name = "Item";          // optional
//       };
//
//   Two rarer members of CodingTraits<T>: `transient` names members that live in memory only
//   (never read, never written: a value under their key is ignored), `nullWhenAbsent` names
//   optionals that a body writes as null when absent, where the service reads null as "clear".
//
//   Where the service's history asks a member to be read leniently, three more members of
//   CodingTraits<T> say how; the member's key, its null and its missing value keep the rules
//   above, and only the value found is read otherwise:
//
//       static constexpr auto readers = codec::members(
//           codec::readWith(&LessonProgress::completedSections, &readRawSectionList));
//       static constexpr auto legacyKeys = codec::members(
//           codec::legacyKey(&LessonProgress::currentSection, "status", &readServerSection));
//       static constexpr auto readFirst = codec::members(&LessonProgress::id, &LessonProgress::createdAt);
//
//   `readers` names a function that reads the member's value in place of its coding (codec's own
//   readOnlyTrue among them). `legacyKeys` names a key an older service wrote the member under:
//   read only when the member's own key is missing, by the member's reader or the one given,
//   its failures reported under the legacy key. `readFirst` names members read before the others,
//   in that order, where the service's other clients report one fault of several before another;
//   the rest follow in declaration order. None of them changes how the record is written.
//
//   An enumeration whose raw values are its case names is declared and described in one list,
//   BOOST_DEFINE_ENUM_CLASS(Shade, light, dark), and needs nothing more.
//   One with other raw values has one table, which serves decode, encode and rawValue():
//
//       template <> struct codec::EnumStrings<Orientation> {
//           static constexpr auto table = codec::stringTable<Orientation>({{Orientation::up, "UP"}});
//           static constexpr Orientation fallback = Orientation::unknown;    // optional: lenient decode
//       };
//       template <> struct codec::EnumIntegers<Mode> {
//           static constexpr auto table = codec::integerTable<Mode>({{Mode::a, 0}, {Mode::b, 1}});
//       };
//
//   Coding<T>         a hand-written decoder and encoder, for the few types that need one. It
//                     names the JSON type it expects (`expectedType`, "String" for a text form)
//                     and whether it reads null itself (`acceptsNull`); otherwise a null value
//                     fails before it is called, as for any other member.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/mp11/algorithm.hpp>
#include <boost/pfr/core.hpp>

#include "Codec/Describe.hpp"
#include "Foundation/OptionalBox.hpp"

class JSONValue;
namespace simdjson::dom {
class element;
}

namespace codec {

// What a hand-written Coding<T> is called with; declared here so that its declaration needs no
// parser, and defined in Codable.hpp for the source file that implements it.
class Decoder;
class Encoder;
using Element = simdjson::dom::element;

template <class T>
struct CodingTraits {};

template <class E>
struct EnumStrings {};

template <class E>
struct EnumIntegers {};

template <class T, class Enable = void>
struct Coding;

// The generic coding of a described record (defined in RecordCoding.hpp and instantiated once
// for every described record by the sources the build generates).
template <class T>
void decodeRecord(Decoder& d, Element e, T& out);
template <class T>
JSONValue encodeRecord(Encoder& e, const T& value);
template <class T>
void writeRecord(Encoder& e, const T& value, std::string& out);

}  // namespace codec

namespace codec {

// ---------------------------------------------------------------------------------------------
// Members named by pointer, so a misspelt member does not compile.

template <class... Pointers>
constexpr std::tuple<Pointers...> members(Pointers... pointers) {
    return {pointers...};
}

template <class Pointer>
struct Renamed {
    Pointer member;
    std::string_view key;
};

template <class Pointer>
constexpr Renamed<Pointer> rename(Pointer member, std::string_view key) {
    return {member, key};
}

template <class Pointer>
struct MemberType;
template <class Record, class M>
struct MemberType<M Record::*> {
    using type = M;
};

// What reads a member's value in place of its coding: called with the value under the member's
// key when it is there and not null (an optional member is passed whole, so that the reader
// may leave it empty). Typed by the member, so a reader of another type does not compile.
template <class Pointer>
using MemberReader = void (*)(Decoder&, Element, typename MemberType<Pointer>::type&);

template <class Pointer>
struct ReadWith {
    Pointer member;
    MemberReader<Pointer> read;
};

template <class Record, class M>
constexpr ReadWith<M Record::*> readWith(M Record::*member, MemberReader<M Record::*> read) {
    return {member, read};
}

template <class Pointer>
struct LegacyKey {
    Pointer member;
    std::string_view key;
    MemberReader<Pointer> read = nullptr;  // none: as the member's own key is read
};

template <class Record, class M>
constexpr LegacyKey<M Record::*> legacyKey(M Record::*member, std::string_view key,
                                           MemberReader<M Record::*> read = nullptr) {
    return {member, key, read};
}

// A flag the service sets only with a JSON true: any other value, of any type, is false.
void readOnlyTrue(Decoder& d, Element e, bool& out);

// ---------------------------------------------------------------------------------------------
// Enumeration tables, sized by their entries.

template <class E, std::size_t N>
constexpr std::array<std::pair<E, std::string_view>, N> stringTable(
    const std::pair<E, std::string_view> (&entries)[N]) {
    return std::to_array(entries);
}

template <class E, std::size_t N>
constexpr std::array<std::pair<E, std::int64_t>, N> integerTable(const std::pair<E, std::int64_t> (&entries)[N]) {
    return std::to_array(entries);
}

// ---------------------------------------------------------------------------------------------
// Type facts.

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsOptional<OptionalBox<T>> : std::true_type {};

template <class T>
concept DescribedRecord = boost::describe::has_describe_members<T>::value && std::is_class_v<T>;

template <class E>
concept StringEnum = std::is_enum_v<E> && requires {
    EnumStrings<E>::table;
};
template <class E>
concept IntegerEnum = std::is_enum_v<E> && requires {
    EnumIntegers<E>::table;
};
template <class E>
concept DescribedEnum =
    std::is_enum_v<E> && boost::describe::has_describe_enumerators<E>::value && !StringEnum<E> && !IntegerEnum<E>;

namespace detail {

template <class T>
using Members = boost::describe::describe_members<T, boost::describe::mod_public | boost::describe::mod_inherited>;

template <class T>
constexpr std::size_t memberCount = boost::mp11::mp_size<Members<T>>::value;

// A record's description lists every member it stores: counted against the aggregate's own
// fields, so a member added to the struct and forgotten in BOOST_DESCRIBE_STRUCT fails the build
// instead of silently vanishing from the wire. Types that are not plain aggregates (they have
// constructors or bases) cannot be counted and are trusted.
template <class T>
consteval bool describesEveryMember() {
    if constexpr (std::is_aggregate_v<T> && !std::is_polymorphic_v<T> &&
                  boost::mp11::mp_empty<boost::describe::describe_bases<T, boost::describe::mod_any_access>>::value)
        return boost::pfr::tuple_size_v<T> == memberCount<T>;
    else return true;
}

// Does the tuple of member pointers (or Renamed entries) hold this member?
template <class Tuple, class Pointer>
constexpr bool holdsMember(const Tuple& pointers, Pointer member) {
    return std::apply(
        [&](const auto&... entries) {
            return ([&](const auto& entry) {
                using Entry = std::decay_t<decltype(entry)>;
                if constexpr (std::is_same_v<Entry, Pointer>) return entry == member;
                else return false;
            }(entries) ||
                    ...);
        },
        pointers);
}

// Calls use with the entry (Renamed, ReadWith, LegacyKey) of the table that names this member.
template <class Tuple, class Pointer, class Use>
constexpr void forEntryOf(const Tuple& entries, Pointer member, Use use) {
    std::apply(
        [&](const auto&... entry) {
            (
                [&](const auto& e) {
                    if constexpr (std::is_same_v<decltype(e.member), Pointer>) {
                        if (e.member == member) use(e);
                    }
                }(entry),
                ...);
        },
        entries);
}

// The key a Renamed or LegacyKey entry gives this member, if any.
template <class Tuple, class Pointer>
constexpr std::optional<std::string_view> keyOf(const Tuple& entries, Pointer member) {
    std::optional<std::string_view> key;
    forEntryOf(entries, member, [&](const auto& entry) { key = entry.key; });
    return key;
}

template <class Tuple, class Pointer>
constexpr MemberReader<Pointer> readerOf(const Tuple& entries, Pointer member) {
    MemberReader<Pointer> read = nullptr;
    forEntryOf(entries, member, [&](const auto& entry) { read = entry.read; });
    return read;
}

}  // namespace detail

// The unqualified name of a type as diagnostics print it ("ContentItem", not "API::ContentItem").
std::string demangledUnqualifiedName(const char* mangled);

template <class T>
std::string typeName() {
    if constexpr (requires { CodingTraits<T>::name; }) return std::string(CodingTraits<T>::name);
    else if constexpr (requires { EnumStrings<T>::name; }) return std::string(EnumStrings<T>::name);
    else return demangledUnqualifiedName(typeid(T).name());
}

// ---------------------------------------------------------------------------------------------
// Raw values.

template <class E>
std::string_view rawValue(E value) requires StringEnum<E> {
    for (const auto& [c, raw] : EnumStrings<E>::table)
        if (c == value) return raw;
    return {};
}

template <class E>
std::optional<E> enumFromRawValue(std::string_view raw) requires StringEnum<E> {
    for (const auto& [c, r] : EnumStrings<E>::table)
        if (r == raw) return c;
    return std::nullopt;
}

template <class E>
std::string_view rawValue(E value) requires DescribedEnum<E> {
    std::string_view result;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) {
        if (D.value == value) result = D.name;
    });
    return result;
}

template <class E>
std::optional<E> enumFromRawValue(std::string_view raw) requires DescribedEnum<E> {
    std::optional<E> result;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) {
        if (!result && raw == D.name) result = D.value;
    });
    return result;
}

template <class E>
std::int64_t rawValue(E value) requires IntegerEnum<E> {
    for (const auto& [c, raw] : EnumIntegers<E>::table)
        if (c == value) return raw;
    return 0;
}

template <class E>
std::optional<E> enumFromRawValue(std::int64_t raw) requires IntegerEnum<E> {
    for (const auto& [c, r] : EnumIntegers<E>::table)
        if (r == raw) return c;
    return std::nullopt;
}

// Every case of an enumeration, in declaration (table) order.
template <class E>
std::vector<E> allCases() requires StringEnum<E> || IntegerEnum<E> || DescribedEnum<E> {
    std::vector<E> cases;
    if constexpr (StringEnum<E>) {
        for (const auto& entry : EnumStrings<E>::table) cases.push_back(entry.first);
    } else if constexpr (IntegerEnum<E>) {
        for (const auto& entry : EnumIntegers<E>::table) cases.push_back(entry.first);
    } else {
        boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto D) { cases.push_back(D.value); });
    }
    return cases;
}

}  // namespace codec
