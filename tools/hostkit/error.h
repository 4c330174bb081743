#pragma once
#include <stdexcept>

namespace hostkit {

// Everything the kit cannot do for its caller ends here, with a message fit for a user.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hostkit
