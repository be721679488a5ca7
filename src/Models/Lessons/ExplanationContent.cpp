/*
 * Reads and writes explanation cards, whose kind is told by a tag beside the card's own keys.
 * Decoding reads the tag, picks the record type for it and reads that record from the same
 * element; encoding writes the tag and then merges in the record's keys. Both directions take the
 * tag from kTag, so they cannot drift apart.
 */
#include "Models/Lessons/ExplanationContent.hpp"

#include "Codec/Codable.hpp"
#include "Codec/Diagnostics.hpp"

namespace {

using Card = ExplanationContent::Card;

// The kinds in the order the tag is compared.
template <class Record>
constexpr std::string_view kTag = {};
template <>
constexpr std::string_view kTag<ExplanationContent::WordCard> = "word";
template <>
constexpr std::string_view kTag<ExplanationContent::TransformCard> = "transform";
template <>
constexpr std::string_view kTag<ExplanationContent::CorrectionCard> = "correction";

// The card's own keys sit beside the tag, in the same object.
template <class Record>
Card decodedCard(codec::Decoder& d, codec::Element e) {
    Record record{};
    codec::decodeValue(d, e, record);
    return Card{std::move(record)};
}

}  // namespace

std::string_view Card::type() const {
    return std::visit([](const auto& record) { return kTag<std::decay_t<decltype(record)>>; }, card);
}

const std::string& Card::id() const {
    // The return type is spelled out because the lambda would otherwise return a copy, leaving
    // id() with a reference to a dead temporary.
    return std::visit([](const auto& record) -> const std::string& { return record.id; }, card);
}

// The card is assigned only after its record is decoded, so a failure leaves out as it was.
void codec::Coding<Card>::decode(Decoder& d, Element e, Card& out) {
    KeyedContainer container(d, e);
    const auto type = container.decode<std::string>("type");
    if (type == kTag<ExplanationContent::WordCard>) out = decodedCard<ExplanationContent::WordCard>(d, e);
    else if (type == kTag<ExplanationContent::TransformCard>)
        out = decodedCard<ExplanationContent::TransformCard>(d, e);
    else if (type == kTag<ExplanationContent::CorrectionCard>)
        out = decodedCard<ExplanationContent::CorrectionCard>(d, e);
    else {
        PathScope scope(d, "type");
        d.throwDataCorrupted("Unknown tutor explanation card type: " + codec::diagnostics::maskedExcerpt(type));
    }
}

JSONValue codec::Coding<Card>::encode(Encoder& e, const Card& value) {
    JSONValue::Object object;
    object.emplace("type", JSONValue(std::string(value.type())));
    JSONValue record = std::visit([&](const auto& held) { return encodeValue(e, held); }, value.card);
    // None of the three records has a "type" member, so no key meets the tag already there.
    for (auto& [key, member] : record.asObject()) object.emplace(key, std::move(member));
    return JSONValue(std::move(object));
}
