#include "platform/macos/macos_workspace.hpp"

#import <AppKit/AppKit.h>

#include <set>
#include <utility>

#include "platform/macos/macos_bridge.hpp"

namespace {

floatmere::RunningApplication runningApplication(NSRunningApplication* application) {
    floatmere::RunningApplication result;
    result.processIdentifier = application.processIdentifier;
    if (NSString* identifier = application.bundleIdentifier)
        result.bundleIdentifier = floatmere::macos::toStdString(identifier);
    return result;
}

using LaunchHandler = std::function<void(const std::optional<floatmere::RunningApplication>&)>;

char runningApplicationsContext;

}  // namespace

// Watches the workspace's list of running applications: a process new to the
// list is a launch. The launch notification is not posted for background-only
// applications, which the PiP agent is; the list includes them, is documented
// as observable by key-value observing, and changes only while the main run
// loop runs in a common mode, so its changes arrive on the main thread.
@interface FloatmereLaunchObserver : NSObject
- (instancetype)initWithHandler:(LaunchHandler)handler;
@end

@implementation FloatmereLaunchObserver {
    LaunchHandler _handler;
    std::set<pid_t> _known;
}

- (instancetype)initWithHandler:(LaunchHandler)handler {
    if ((self = [super init])) {
        _handler = std::move(handler);
        for (NSRunningApplication* application in NSWorkspace.sharedWorkspace.runningApplications)
            _known.insert(application.processIdentifier);
    }
    return self;
}

- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(void*)context {
    if (context != &runningApplicationsContext) {
        [super observeValueForKeyPath:keyPath ofObject:object change:change context:context];
        return;
    }
    // The list is compared with the last one rather than read from the
    // change, which may be an insertion or a whole new list.
    std::set<pid_t> now;
    std::vector<floatmere::RunningApplication> launched;
    for (NSRunningApplication* application in NSWorkspace.sharedWorkspace.runningApplications) {
        now.insert(application.processIdentifier);
        if (!_known.count(application.processIdentifier)) launched.push_back(runningApplication(application));
    }
    _known = std::move(now);
    // A handler may end the subscription, and this object with it.
    const LaunchHandler handler = _handler;
    for (const auto& application : launched) handler(application);
}

@end

namespace floatmere::macos {

std::vector<RunningApplication> MacWorkspace::runningApplications(const std::string& bundleIdentifier) const {
    std::vector<RunningApplication> result;
    for (NSRunningApplication* application in
         [NSRunningApplication runningApplicationsWithBundleIdentifier:toNSString(bundleIdentifier)])
        result.push_back(runningApplication(application));
    return result;
}

Subscription MacWorkspace::observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) {
    NSWorkspace* workspace = NSWorkspace.sharedWorkspace;
    FloatmereLaunchObserver* observer = [[FloatmereLaunchObserver alloc] initWithHandler:std::move(handler)];
    [workspace addObserver:observer forKeyPath:@"runningApplications" options:0 context:&runningApplicationsContext];
    return Subscription([workspace, observer] {
        [workspace removeObserver:observer forKeyPath:@"runningApplications" context:&runningApplicationsContext];
    });
}

bool MacWorkspace::openURL(const std::string& url) {
    NSURL* location = [NSURL URLWithString:toNSString(url)];
    return location && [NSWorkspace.sharedWorkspace openURL:location];
}

bool MacWorkspace::openFile(const std::string& path) {
    return [NSWorkspace.sharedWorkspace openURL:[NSURL fileURLWithPath:toNSString(path)]];
}

}  // namespace floatmere::macos
