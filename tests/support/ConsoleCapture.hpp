/*
 * Two scope guards over Console's static state: each constructor installs something, a line sink
 * or a secret, and the matching destructor takes it out again.
 */
#pragma once

// Captures console lines for the lifetime of the object.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Console.hpp"

class ConsoleCapture {
public:
    ConsoleCapture() {
        Console::setSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    // Sets an empty sink rather than the earlier one, so an outer capture stops receiving lines
    // once an inner one ends.
    ~ConsoleCapture() { Console::setSink({}); }
    // The sink holds this object's address, so it must not be copied or moved.
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    bool printed(std::string_view line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    bool printedStartingWith(std::string_view prefix) const {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    }

    std::vector<std::string> lines;
};

// A secret the console masks, registered under slot for as long as this lives.
class RegisteredSecret {
public:
    RegisteredSecret(std::string slot, std::string value) : value(std::move(value)), slot_(std::move(slot)) {
        // The parameter value has been moved from by now, so this->value is needed to reach the
        // member.
        Console::registerSecret(slot_, this->value);
    }
    ~RegisteredSecret() { Console::forgetSecret(slot_); }
    RegisteredSecret(const RegisteredSecret&) = delete;
    RegisteredSecret& operator=(const RegisteredSecret&) = delete;

    const std::string value;

private:
    std::string slot_;
};
