/*
 * Builds text descriptions and turns them into display strings. make() records key, fallback,
 * table, locale and bundle; resolved() later looks up the format and fills in the arguments. It
 * reads neither the recorded locale nor the bundle.
 */
#include "Resources/LocalizedStringResource.hpp"

#include "Foundation/Locale.hpp"
#include "Foundation/Localization.hpp"

namespace {
std::string argumentText(const LocalizationValue::Argument& argument) {
    if (const auto* text = std::get_if<std::string>(&argument)) return *text;
    return std::to_string(std::get<std::int64_t>(argument));
}
}  // namespace

LocalizationValue LocalizationValue::ofArguments(std::vector<Argument> arguments) {
    LocalizationValue value;
    // A text followed by an integer gives "%@%lld".
    for (const auto& argument : arguments)
        value.format += std::holds_alternative<std::string>(argument) ? "%@" : "%lld";
    value.arguments = std::move(arguments);
    return value;
}

LocalizedStringResource LocalizedStringResource::make(std::string key, std::optional<LocalizationValue> defaultValue,
                                                      std::string table, const BundleDescription& bundle) {
    LocalizedStringResource resource;
    // Must run before key is moved from below, since the fallback copies it.
    resource.defaultValue = defaultValue ? std::move(*defaultValue) : LocalizationValue{key, {}};
    resource.key = std::move(key);
    resource.table = std::move(table);
    const auto languages = Locale::preferredLanguages();
    // The first preferred language counts; "en" stands in for an empty list.
    resource.locale = languages.empty() ? "en" : languages.front();
    resource.bundle = bundle;
    return resource;
}

std::string LocalizedStringResource::resolved() const {
    const std::string format = Localization::localizedString(key, table, defaultValue.format);
    // Without arguments the text skips format(), so a percent sign in it is left as it is.
    if (defaultValue.arguments.empty()) return format;
    std::vector<std::string> arguments;
    arguments.reserve(defaultValue.arguments.size());
    for (const auto& argument : defaultValue.arguments) arguments.push_back(argumentText(argument));
    return Localization::format(format, arguments);
}
