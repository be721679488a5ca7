#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Foundation/Error.hpp"

// One step of a coding path: a member key, or a position in an array ("Index 3", 3).
struct CodingKey {
    std::string stringValue;
    std::optional<int> intValue;

    static CodingKey member(std::string key) { return {std::move(key), std::nullopt}; }
    static CodingKey index(int position) { return {"Index " + std::to_string(position), position}; }
    bool operator==(const CodingKey&) const = default;
};
using CodingPath = std::vector<CodingKey>;

// The path's keys joined by " → ": the text diagnostics and reports show. A key longer than an
// excerpt (codec::diagnostics::kExcerptBytes) is shown by its excerpt, registered secrets masked.
std::string codingPathText(const CodingPath& path);

// The four ways a body can fail to fit a record. Thrown by the codec; callers pass it on
// unchanged.
class DecodingError : public Error {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    struct Context {
        CodingPath codingPath;
        std::string debugDescription;
        std::optional<std::string> underlyingError;
    };

    static DecodingError typeMismatch(std::string expectedType, Context context);
    static DecodingError valueNotFound(std::string expectedType, Context context);
    static DecodingError keyNotFound(CodingKey key, Context context);
    static DecodingError dataCorrupted(Context context);

    Kind kind() const { return kind_; }
    const std::string& expectedType() const { return expectedType_; }
    const CodingKey& key() const { return key_; }
    const Context& context() const { return context_; }

    // "typeMismatch", "valueNotFound", "keyNotFound" or "dataCorrupted".
    std::string_view kindName() const;
    std::string debugDescription() const override;
    // codingPathText of the error's path, made once: the dump, the report and each description
    // of one failure all show it, and a path's keys are the service's text, of any size.
    const std::string& codingPathText() const { return pathText_; }

private:
    DecodingError(Kind kind, std::string expectedType, CodingKey key, Context context);

    Kind kind_;
    std::string expectedType_;
    CodingKey key_;
    Context context_;
    std::string pathText_;
};

// Raised when a value cannot be written as JSON (a non-finite number).
class EncodingError : public Error {
public:
    EncodingError(CodingPath path, std::string description);
    const CodingPath& codingPath() const { return path_; }
    // The writers name the steps above the failing value as the error passes back through them,
    // so writing a body that succeeds never records a path.
    void prependStep(CodingKey step) { path_.insert(path_.begin(), std::move(step)); }

private:
    CodingPath path_;
};
