#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

// A content table that cannot be used; the message names the file and the field.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kestrel
