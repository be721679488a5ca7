/*
 * Reads the members common to both kinds of question, and converts QuestionType to and from JSON.
 * A text question has the shape {"text": {"_0": {...}}}: decoding chooses the variant's
 * alternative from the outer key, and encoding chooses the key from the alternative held.
 */
#include "Models/Onboarding/Questionnaire.hpp"

#include "Codec/Codable.hpp"
#include "Codec/CodingKeys.hpp"

HardcodedQuestionId QuestionType::id() const {
    return std::visit([](const auto& q) { return q.id; }, question);
}

// The lambda's explicit return type keeps this a reference into the held question; a deduced one
// would copy the string and leave the reference dangling. The result is valid only while this
// object lives and keeps its question.
const std::string& QuestionType::localizedTitle() const {
    return std::visit([](const auto& q) -> const std::string& { return q.localizedTitle; }, question);
}

const std::string& QuestionType::localizedShortTitle() const {
    return std::visit([](const auto& q) -> const std::string& { return q.localizedShortTitle; }, question);
}

namespace {

constexpr std::string_view kText = "text";
constexpr std::string_view kMultipleChoice = "multipleChoice";
constexpr std::string_view kPayload = "_0";

template <class Q>
void decodePayload(codec::Decoder& d, codec::Element caseValue, std::string_view caseKey, QuestionType& out) {
    // Puts the kind on the coding path while the payload is decoded, so that an error inside it
    // names where it occurred.
    codec::PathScope scope(d, caseKey);
    const codec::KeyedContainer nested(d, caseValue);
    out.question = nested.decode<Q>(kPayload);
}

}  // namespace

void codec::Coding<QuestionType>::decode(Decoder& d, Element e, QuestionType& out) {
    const KeyedContainer container(d, e);
    std::optional<std::pair<std::string, Element>> found;
    int count = 0;
    for (auto field : container.object()) {
        const std::string key = CodingKeys::convertFromSnakeCase(field.key);
        if (key != kText && key != kMultipleChoice) continue;  // other keys are ignored
        ++count;
        found.emplace(key, field.value);
    }
    // Rejects an object with neither kind key as well as one with both, so found is set whenever
    // it is read below.
    if (count != 1)
        throw DecodingError::typeMismatch(
            "QuestionType", {d.codingPath(), "Invalid number of keys found, expected one.", std::nullopt});
    if (found->first == kText) decodePayload<TextQuestion>(d, found->second, kText, out);
    else decodePayload<MultipleChoiceQuestion>(d, found->second, kMultipleChoice, out);
}

JSONValue codec::Coding<QuestionType>::encode(Encoder& e, const QuestionType& value) {
    const bool isText = std::holds_alternative<TextQuestion>(value.question);
    const std::string caseKey(isText ? kText : kMultipleChoice);
    // Mirrors the nesting of the output on the coding path; each push needs its pop once the
    // payload is encoded.
    e.push(caseKey);
    e.push(std::string(kPayload));
    JSONValue payload = std::visit([&](const auto& q) { return encodeValue(e, q); }, value.question);
    e.pop();
    e.pop();
    JSONValue::Object inner;
    inner.emplace(std::string(kPayload), std::move(payload));
    JSONValue::Object outer;
    outer.emplace(CodingKeys::convertToSnakeCaseForEncoding(caseKey), JSONValue(std::move(inner)));
    return JSONValue(std::move(outer));
}
