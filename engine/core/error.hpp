#pragma once
// The one error out-parameter form: a function that can fail takes
// `std::string* error` after its inputs and outputs and says why through it;
// a null pointer means the caller only wants the outcome.
#include <string>
#include <utility>

namespace mf {

// Hands the reason to the caller, when it asked for one.
inline void set_error(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace mf
