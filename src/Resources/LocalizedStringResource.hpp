#pragma once

// A description of one user-visible text of the application's string tables: key, table,
// default value with its arguments, locale and bundle. Resolving it looks the key up in the
// table for the current language (Qt's translations, English text as the key, context = table)
// and fills the arguments in; a key the table lacks resolves to the default value.
//
// The typed accessors of each table live in GeneratedStringSymbols_<Table>.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The bundle whose tables hold the text: the application's own.
struct BundleDescription {
    std::string bundle;
    bool operator==(const BundleDescription&) const = default;
};

struct LocalizationValue {
    using Argument = std::variant<std::string, std::int64_t>;

    // The default text's format: the key itself for a key without arguments, else only the
    // arguments' placeholders ("%@" for text, "%lld" for an integer) with nothing between them.
    std::string format;
    std::vector<Argument> arguments;

    // A value of arguments alone, in parameter order.
    static LocalizationValue ofArguments(std::vector<Argument> arguments);

    bool operator==(const LocalizationValue&) const = default;
};

struct LocalizedStringResource {
    std::string key;
    LocalizationValue defaultValue;
    std::string table;
    std::string locale;  // the user's current locale when the resource was made
    BundleDescription bundle;
    std::optional<std::string> comment;

    // The text in the current language, arguments filled in.
    std::string resolved() const;

    bool operator==(const LocalizedStringResource&) const = default;

    // Accessors, one scope per table.
    struct Answers;
    struct Global;
    struct Localizable;
    struct LiveActivity;

    // A resource of the given key and default value in table, for the current locale.
    static LocalizedStringResource make(std::string key, std::optional<LocalizationValue> defaultValue,
                                        std::string table, const BundleDescription& bundle);
};
