#include "Codec/DecodingError.hpp"

#include "Codec/Excerpt.hpp"

std::string codingPathText(const CodingPath& path) {
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) text += " \u2192 ";
        // A map's key is the service's text and may be megabytes. The path keeps it whole (the
        // dump finds the value under it, and a secret-named key is told by all of it); the text,
        // which errors, the console and reports carry, quotes it.
        text += codec::diagnostics::maskedExcerpt(path[i].stringValue);
    }
    return text;
}

namespace {
long codeFor(DecodingError::Kind kind) {
    // The platform's coding error codes: 4865 for values that do not fit, 4864 for corrupt data.
    return kind == DecodingError::Kind::dataCorrupted ? 4864 : 4865;
}
}  // namespace

DecodingError::DecodingError(Kind kind, std::string expectedType, CodingKey key, Context context)
    : Error("DecodingError", codeFor(kind), context.debugDescription),
      kind_(kind),
      expectedType_(std::move(expectedType)),
      key_(std::move(key)),
      context_(std::move(context)),
      pathText_(::codingPathText(context_.codingPath)) {}

DecodingError DecodingError::typeMismatch(std::string expectedType, Context context) {
    return {Kind::typeMismatch, std::move(expectedType), {}, std::move(context)};
}
DecodingError DecodingError::valueNotFound(std::string expectedType, Context context) {
    return {Kind::valueNotFound, std::move(expectedType), {}, std::move(context)};
}
DecodingError DecodingError::keyNotFound(CodingKey key, Context context) {
    return {Kind::keyNotFound, {}, std::move(key), std::move(context)};
}
DecodingError DecodingError::dataCorrupted(Context context) {
    return {Kind::dataCorrupted, {}, {}, std::move(context)};
}

std::string_view DecodingError::kindName() const {
    switch (kind_) {
        case Kind::typeMismatch: return "typeMismatch";
        case Kind::valueNotFound: return "valueNotFound";
        case Kind::keyNotFound: return "keyNotFound";
        case Kind::dataCorrupted: return "dataCorrupted";
    }
    return "unknown";
}

std::string DecodingError::debugDescription() const {
    std::string text(kindName());
    text += " at ";
    text += context_.codingPath.empty() ? "(root)" : pathText_;
    text += ": ";
    text += context_.debugDescription;
    if (context_.underlyingError) text += " (" + *context_.underlyingError + ")";
    return text;
}

EncodingError::EncodingError(CodingPath path, std::string description)
    : Error("EncodingError", 4866, std::move(description)), path_(std::move(path)) {}
