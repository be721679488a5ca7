#pragma once

#include <exception>
#include <string>

// Describes a failure caught as it flew (`catch (...)`, kept for later) for a console line, as
// describeError does an exception: an empty text when nothing failed, and "unknown error" for
// a thrown value that is no exception.
std::string describe(const std::exception_ptr& failure);
