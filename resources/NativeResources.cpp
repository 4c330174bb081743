// Where the system keeps a module's own resources (Windows), the assets are compiled into the module
// and found there; there is nothing to register.
#include "resources/OrvaneResources.h"

namespace orvane_resources {

void RegisterEmbeddedResources() {}

}  // namespace orvane_resources
