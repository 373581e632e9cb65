#include "platform/macos/macos_workspace.hpp"

#import <AppKit/AppKit.h>

#include "platform/macos/macos_bridge.hpp"

namespace floatmere::macos {

namespace {

RunningApplication runningApplication(NSRunningApplication* application) {
    RunningApplication result;
    result.processIdentifier = application.processIdentifier;
    if (NSString* identifier = application.bundleIdentifier) result.bundleIdentifier = toStdString(identifier);
    return result;
}

}  // namespace

std::vector<RunningApplication> MacWorkspace::runningApplications(const std::string& bundleIdentifier) const {
    std::vector<RunningApplication> result;
    for (NSRunningApplication* application in
         [NSRunningApplication runningApplicationsWithBundleIdentifier:toNSString(bundleIdentifier)])
        result.push_back(runningApplication(application));
    return result;
}

Subscription MacWorkspace::observeLaunches(std::function<void(const std::optional<RunningApplication>&)> handler) {
    NSNotificationCenter* center = NSWorkspace.sharedWorkspace.notificationCenter;
    id token = [center addObserverForName:NSWorkspaceDidLaunchApplicationNotification
                                   object:nil
                                    queue:NSOperationQueue.mainQueue
                               usingBlock:^(NSNotification* notification) {
                                 id application = notification.userInfo[NSWorkspaceApplicationKey];
                                 if ([application isKindOfClass:[NSRunningApplication class]])
                                     handler(runningApplication(application));
                                 else
                                     handler(std::nullopt);
                               }];
    return Subscription([center, token] { [center removeObserver:token]; });
}

bool MacWorkspace::openURL(const std::string& url) {
    NSURL* location = [NSURL URLWithString:toNSString(url)];
    return location && [NSWorkspace.sharedWorkspace openURL:location];
}

bool MacWorkspace::openFile(const std::string& path) {
    return [NSWorkspace.sharedWorkspace openURL:[NSURL fileURLWithPath:toNSString(path)]];
}

}  // namespace floatmere::macos
