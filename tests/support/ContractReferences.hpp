#pragma once

// A fixture may stand for a nested record with a reference to that record's full fixture,
//     "tutor": {"$contract": "Tutor"}
// which reads as the text of tests/fixtures/contracts/Tutor.json, its own references read in
// turn. Each record's wire form is then written once, and a fixture that nests it is as strict as
// the whole copy it stands for. The referenced text is spliced in as it is written, never parsed
// and written again: a number keeps its spelling (180.0 stays a floating-point number), members
// keep their order, and a fixture without references reads exactly as it stands.
//
// A reference is an object of the one member "$contract" naming a record as its full fixture is
// named (namespaces joined with "."). Anything else that uses "$contract" as a key, a name that
// has no full fixture, and references that lead back to a fixture they came from are errors that
// say where.
//
// The standard library only: the tool that writes the fuzz target's seeds expands them too.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ContractReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of the named record's full fixture, or nothing when it has none.
using ContractFixtures = std::function<std::optional<std::string>(const std::string& name)>;

// The full fixtures of a folder: <name>.json.
inline ContractFixtures contractFixturesIn(std::filesystem::path folder) {
    return [folder = std::move(folder)](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(folder / (name + ".json"), std::ios::binary);
        if (!in.good()) return std::nullopt;
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    };
}

// The record whose full fixture a path under the fixtures' folder is ("contracts/Tutor.json"
// names Tutor), or nothing.
inline std::optional<std::string> contractNamed(std::string_view relativePath) {
    constexpr std::string_view folder = "contracts/", extension = ".json";
    if (!relativePath.starts_with(folder) || !relativePath.ends_with(extension)) return std::nullopt;
    std::string_view name = relativePath.substr(folder.size(), relativePath.size() - folder.size() - extension.size());
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    return std::string(name);
}

namespace detail {

inline bool isJSONSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::size_t skipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && isJSONSpace(text[at])) ++at;
    return at;
}

inline bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

inline constexpr std::string_view kReferenceKey = "\"$contract\"";

// The end of the string that opens at `at` (just past its closing quote), or npos when it does
// not close.
inline std::size_t stringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
}

struct Reference {
    std::string name;
    std::size_t end = 0;  // just past its closing brace
};

// The reference whose object opens at `at`, or nothing when that object is no well-formed
// reference.
inline std::optional<Reference> referenceAt(std::string_view text, std::size_t at) {
    std::size_t i = skipSpace(text, at + 1);
    if (text.substr(i, kReferenceKey.size()) != kReferenceKey) return std::nullopt;
    i = skipSpace(text, i + kReferenceKey.size());
    if (i >= text.size() || text[i] != ':') return std::nullopt;
    i = skipSpace(text, i + 1);
    if (i >= text.size() || text[i] != '"') return std::nullopt;
    const std::size_t nameStart = ++i;
    while (i < text.size() && isNameCharacter(text[i])) ++i;
    if (i >= text.size() || text[i] != '"' || i == nameStart) return std::nullopt;
    Reference reference{std::string(text.substr(nameStart, i - nameStart)), 0};
    i = skipSpace(text, i + 1);
    if (i >= text.size() || text[i] != '}') return std::nullopt;
    reference.end = i + 1;
    return reference;
}

inline std::string lineOf(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) line += text[i] == '\n';
    return "line " + std::to_string(line);
}

inline std::string chainText(const std::vector<std::string>& chain) {
    std::string text;
    for (const auto& name : chain) text += (text.empty() ? "" : " -> ") + name;
    return text;
}

inline std::string expand(std::string_view text, const ContractFixtures& fixtures, std::vector<std::string>& chain) {
    const std::string where = chain.empty() ? std::string("the fixture") : "the full fixture of " + chain.back();
    std::string out;
    out.reserve(text.size());
    std::size_t copiedUpTo = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            const std::size_t end = stringEnd(text, i);
            if (end == std::string_view::npos) break;  // not JSON: the parser that reads it says so
            if (text.substr(i, end - i) == kReferenceKey) {
                const std::size_t next = skipSpace(text, end);
                if (next < text.size() && text[next] == ':') {
                    throw ContractReferenceError(
                        where + ", " + lineOf(text, i) +
                        ": \"$contract\" makes a reference only as an object's one member, naming a record: "
                        "{\"$contract\": \"TutorLesson\"}");
                }
            }
            i = end;
            continue;
        }
        if (text[i] == '{') {
            if (auto reference = referenceAt(text, i)) {
                for (const auto& seen : chain) {
                    if (seen != reference->name) continue;
                    chain.push_back(reference->name);
                    throw ContractReferenceError("the references form a cycle: " + chainText(chain));
                }
                std::optional<std::string> referenced = fixtures(reference->name);
                if (!referenced) {
                    throw ContractReferenceError(where + ", " + lineOf(text, i) + ": \"" + reference->name +
                                                 "\" is a record without a full fixture (contracts/" + reference->name +
                                                 ".json)");
                }
                chain.push_back(reference->name);
                std::string expanded = expand(*referenced, fixtures, chain);
                chain.pop_back();
                while (!expanded.empty() && isJSONSpace(expanded.back())) expanded.pop_back();
                out.append(text.substr(copiedUpTo, i - copiedUpTo));
                out += expanded;
                i = copiedUpTo = reference->end;
                continue;
            }
        }
        ++i;
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

}  // namespace detail

// text with every reference replaced by the named record's full fixture, whose references are
// replaced in turn. origin names the record whose full fixture text is, if it is one, so that a
// reference back to it is a cycle from the start. Throws ContractReferenceError.
inline std::string expandContractReferences(std::string_view text, const ContractFixtures& fixtures,
                                            std::optional<std::string> origin = std::nullopt) {
    std::vector<std::string> chain;
    if (origin) chain.push_back(std::move(*origin));
    return detail::expand(text, fixtures, chain);
}

}  // namespace testing_support
