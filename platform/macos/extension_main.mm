// Floatmere Extension's process entry: control passes straight to the system's
// extension runtime, which creates the bundle's principal class and delivers
// the requests to it.
#import <Foundation/Foundation.h>

// Foundation exports the runtime's entry without declaring it in a header.
extern "C" int NSExtensionMain(int argc, char* argv[]);

int main(int argc, char* argv[]) { return NSExtensionMain(argc, argv); }
