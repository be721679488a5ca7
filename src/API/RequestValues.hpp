#pragma once

// Arguments of endpoint functions as the std values their request records hold.

#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace API {

inline std::vector<std::string> stdStrings(const std::vector<QString>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const QString& text : texts) out.push_back(text.toStdString());
    return out;
}

inline std::optional<std::string> stdString(const std::optional<QString>& text) {
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

}  // namespace API
