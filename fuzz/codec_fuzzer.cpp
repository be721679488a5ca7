// libFuzzer target of the codec: every input is a body the service might send. It is decoded as
// each of the largest records; a body that fits is encoded and decoded again, which must succeed
// and give the same record; a body that does not fit goes through the failure diagnostics the
// service client prints and reports. Anything but a clean DecodingError (or a record's own Error)
// from a decode, a failed round trip or a broken diagnostic rule stops the run with the input.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "Codec/Diagnostics.hpp"
#include "Codec/Wire.hpp"
#include "Models/RecordCodings.hpp"

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view type, std::string_view detail) {
    std::fprintf(stderr, "codec_fuzzer: %.*s (%.*s)\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(type.size()), type.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The failure's console dump and report texts; none may throw, and the readable body is the
// same when it is made again from itself.
void diagnose(const Error& error, std::string_view type, std::string_view body) {
    namespace diagnostics = codec::diagnostics;
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) {
        const auto lines = diagnostics::decodingErrorLines(*decoding, type, body);
        if (lines.empty()) fail("no console lines for a decoding failure", type, decoding->debugDescription());
        (void)diagnostics::quotesSecretValue(*decoding);
        (void)diagnostics::pathNamesSecret(decoding->context().codingPath);
    }
    (void)diagnostics::decodingErrorKind(error);
    (void)diagnostics::codingPathText(error);
    (void)diagnostics::redactedText(error.debugDescription());
}

void checkBodyTexts(std::string_view body) {
    namespace diagnostics = codec::diagnostics;
    const std::string pretty = diagnostics::redactedPrettyBody(body);
    if (pretty.size() > diagnostics::kExcerptBytes) fail("readable body longer than an excerpt", "body", pretty);
    const std::string again = diagnostics::redactedPrettyBody(pretty);
    if (again != pretty) fail("readable body changed when made again", "body", pretty + "\n---\n" + again);
    (void)diagnostics::redactedText(body);
    (void)diagnostics::redactingQuotedSecrets(body);
    (void)diagnostics::dateFieldLines(body);
    // A rejection's texts, read in the parsed document, are those of the value the body parses to.
    constexpr std::string_view keys[] = {"message", "error_code"};
    const auto texts = diagnostics::topLevelTexts(body, {keys[0], keys[1]});
    const auto value = body.size() <= diagnostics::kMaxInspectedBytes ? codec::jsonContainer(body) : std::nullopt;
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        const JSONValue* member = value && value->isObject() ? value->find(keys[i]) : nullptr;
        const auto expected = member && member->isString() ? std::optional(member->asString()) : std::nullopt;
        if (texts[i] != expected) fail("a top-level text differs from the value's", keys[i], body);
    }
}

template <class T>
void roundTrip(std::string_view body, std::string_view type) {
    T value;
    try {
        value = codec::decode<T>(body);
    } catch (const Error& error) {
        diagnose(error, type, body);
        return;
    }
    std::string once;
    try {
        once = codec::encode(value);
    } catch (const Error& error) {
        fail("a decoded record does not encode", type, error.debugDescription());
    }
    T again;
    try {
        again = codec::decode<T>(once);
    } catch (const Error& error) {
        fail("an encoded record does not decode", type, error.debugDescription() + "\n" + once);
    }
    const std::string twice = codec::encode(again);
    if (twice != once) fail("a record changed through encode and decode", type, once + "\n---\n" + twice);
    if constexpr (std::equality_comparable<T>) {
        if (!(again == value)) fail("a record is not equal to itself encoded and decoded", type, once);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    roundTrip<AccountData>(body, "AccountData");
    roundTrip<API::Lessons::LessonsFeedResponse>(body, "LessonsFeedResponse");
    roundTrip<ContentItem>(body, "ContentItem");
    checkBodyTexts(body);
    return 0;
}
