#include "app/core/version.hpp"

namespace floatmere::Version {

const char* number() { return FLOATMERE_VERSION; }

}  // namespace floatmere::Version
