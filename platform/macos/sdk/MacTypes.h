// MacTypes: the basic types CoreFoundation builds on. Point, Rect and Size are
// declared because the SDK puts them in the global namespace: a global-scope
// use of one of those names must resolve here as it does on a Mac.
#pragma once

typedef unsigned char Boolean;
typedef signed int SInt32;
typedef unsigned int UInt32;
typedef SInt32 OSStatus;
typedef long Size;

struct Point {
    short v;
    short h;
};
typedef struct Point Point;

struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};
typedef struct Rect Rect;
