/*
 * Builds the error for a missing required value, putting its source location both in the message
 * and in separate fields.
 */
#include "Foundation/Optional.hpp"

// The base class is initialised before the members, so the message reads file and function before
// they are moved from.
NilError::NilError(std::string file, std::int64_t line, std::int64_t column, std::string function)
    : Error("NilError", 0,
            "NilError(file: " + file + ", line: " + std::to_string(line) + ", column: " + std::to_string(column) +
                ", function: " + function + ")"),
      file_(std::move(file)),
      line_(line),
      column_(column),
      function_(std::move(function)) {}
