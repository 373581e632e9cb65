#pragma once
// Readable geometry in test failure messages.
#include <ostream>

#include "app/core/geometry.hpp"
#include "app/core/log_format.hpp"

namespace floatmere {

inline void PrintTo(const Point& p, std::ostream* os) { *os << LogFormat::point(p); }
inline void PrintTo(const Size& s, std::ostream* os) { *os << LogFormat::size(s); }
inline void PrintTo(const Rect& r, std::ostream* os) { *os << LogFormat::rect(r); }

}  // namespace floatmere
