// Asks Safari to show an extension's preferences: an application may, an app
// extension may not (the SDK marks it unavailable to extensions).
#import <Foundation/Foundation.h>
#import <SafariServices/SafariServices.h>

void showPreferences() {
    [SFSafariApplication showPreferencesForExtensionWithIdentifier:@"com.quenwick.Floatmere.Extension"
                                                 completionHandler:nil];
}
