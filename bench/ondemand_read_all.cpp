// Every value of a body read once with simdjson's On-Demand front end, for the decode benchmark's
// bound (see decode_benchmark.cpp). A source of its own, compiled for the processor it runs on.

#include <simdjson.h>

#include <stdexcept>
#include <utility>

namespace {

// On-Demand reports errors as it reads; the bodies here are valid, so one is a fault.
template <class T>
T must(simdjson::simdjson_result<T> result) {
    if (result.error()) throw std::runtime_error(simdjson::error_message(result.error()));
    return std::move(result).value_unsafe();
}

std::size_t readAll(simdjson::ondemand::value value) {
    std::size_t n = 0;
    switch (must(value.type())) {
        case simdjson::ondemand::json_type::object:
            for (auto field : must(value.get_object())) {
                n += must(field.key()).raw() != nullptr;
                n += readAll(must(field.value()));
            }
            break;
        case simdjson::ondemand::json_type::array:
            for (auto element : must(value.get_array())) n += readAll(must(std::move(element)));
            break;
        case simdjson::ondemand::json_type::string: n += must(value.get_string()).size(); break;
        case simdjson::ondemand::json_type::number: {
            // As a decoder reads it: a whole number as an integer, any other as a double.
            if (must(value.get_number_type()) == simdjson::ondemand::number_type::floating_point_number)
                n += static_cast<std::size_t>(must(value.get_double()));
            else n += static_cast<std::size_t>(must(value.get_int64()));
            break;
        }
        case simdjson::ondemand::json_type::boolean: n += must(value.get_bool()); break;
        case simdjson::ondemand::json_type::null: n += must(value.is_null()); break;
    }
    return n;
}

}  // namespace

std::size_t readAllOnDemand(const simdjson::padded_string& bytes) {
    thread_local simdjson::ondemand::parser parser;
    simdjson::ondemand::document document = must(parser.iterate(bytes));
    return readAll(must(document.get_value()));
}
