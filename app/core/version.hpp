#pragma once
// The version users quote in a bug report. CMakeLists.txt sets it once and
// writes it into the bundles' descriptions as well.
namespace floatmere::Version {

// As the bundles give it, "1.0".
const char* number();

}  // namespace floatmere::Version
