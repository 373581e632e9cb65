#pragma once
// Plain geometry values in points. Everything is in the global display space
// (origin top-left of the primary display, y down) unless a caller says it is
// in screen space (origin bottom-left, y up).

namespace floatmere {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    Point center() const { return {midX(), midY()}; }

    // Half-open, as the platform's rectangle test: the left and top edges are
    // inside, the right and bottom edges are not.
    bool contains(Point p) const { return minX() <= p.x && p.x < maxX() && minY() <= p.y && p.y < maxY(); }
    // Closed: every edge is inside. For a pointer in the screens' space, where
    // y grows upwards, a display's top row lies on its maxY.
    bool containsClosed(Point p) const { return minX() <= p.x && p.x <= maxX() && minY() <= p.y && p.y <= maxY(); }

    // Shrinks by dx on the left and right and dy on the top and bottom.
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace floatmere
