#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Text with styled ranges, for code below the user interface: the text, the style of the whole
// and the styles of ranges within it, colours named as the shell's colour set names them. The
// shell turns it into its own rich text and applies the colours.
struct TextStyle {
    enum class Weight { regular, bold };

    double fontSize = 0;  // points, system font, default design
    Weight weight = Weight::regular;
    std::string colorName;  // "white", "AccentColor", ...
    double opacity = 1.0;

    bool operator==(const TextStyle&) const = default;
};

struct StyledText {
    struct Range {
        std::size_t offset = 0;  // UTF-8 bytes into text
        std::size_t length = 0;  // UTF-8 bytes
        TextStyle style;
        bool operator==(const Range&) const = default;
    };

    std::string text;
    TextStyle style;            // the whole text
    std::vector<Range> ranges;  // in text order; each replaces the whole's style over its bytes

    bool operator==(const StyledText&) const = default;
};
