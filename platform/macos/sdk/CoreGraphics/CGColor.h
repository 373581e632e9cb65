// CoreGraphics colours: only the reference type crosses into AppKit and Core Animation.
#pragma once

typedef struct CGColor* CGColorRef;
