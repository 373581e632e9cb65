#include "app/shell/settings_view.hpp"
#include "app/core/identity.hpp"
#include "app/core/version.hpp"

#include <utility>

namespace floatmere {

namespace {

constexpr double kWidth = 480;
constexpr double kMargin = 20;

constexpr const char* kAllow = "Allow Accessibility so Safari Floatmere can move the PiP window.";
constexpr const char* kNoEventTap =
    "Accessibility is allowed, but macOS does not let Safari Floatmere watch the mouse.";
// The remedy when an entry in the Accessibility list does not match the
// copy of Floatmere that runs.
constexpr const char* kRemedy =
    "Remove Safari Floatmere from the list with “–” and add it again with “+”, or quit and reopen it.";
constexpr const char* kStillNotAllowed =
    "Still not allowed? Remove Safari Floatmere from the list with “–” and add it again with “+”, or quit and "
    "reopen it.";

// An empty spacing is passed on as empty rather than turned into 0, so the node still shows that
// no distance was chosen.
ViewNode stack(ViewNode::Kind kind, std::optional<double> spacing, std::vector<ViewNode> children) {
    ViewNode node;
    node.kind = kind;
    node.spacing = spacing;
    node.children = std::move(children);
    return node;
}

// A column aligned to its leading edge.
ViewNode column(std::optional<double> spacing, std::vector<ViewNode> children) {
    return stack(ViewNode::Kind::column, spacing, std::move(children));
}

// A row with its children centred vertically.
ViewNode row(std::optional<double> spacing, std::vector<ViewNode> children) {
    ViewNode node = stack(ViewNode::Kind::row, spacing, std::move(children));
    node.alignment = Alignment::center;
    return node;
}

// A text shown as given (the option rows).
ViewNode verbatim(std::string text, TextStyle style = TextStyle::body) {
    ViewNode node;
    node.kind = ViewNode::Kind::text;
    node.text = std::move(text);
    node.style = style;
    return node;
}

// A text looked up in the application's string table.
ViewNode localized(std::string key, TextStyle style = TextStyle::body) {
    // The text itself is the lookup key, and only the flag set below tells this node from a
    // verbatim one.
    ViewNode node = verbatim(std::move(key), style);
    node.localized = true;
    return node;
}

// Takes a node by value and returns the changed one, as wrapping() and fullWidth() do, so the
// calls can be nested. Only this node's own colour is set, not that of its children.
ViewNode secondary(ViewNode node) {
    node.color = ColorName::secondary;
    return node;
}

ViewNode wrapping(ViewNode node) {
    node.wraps = true;
    return node;
}

// The symbol's name travels in the text field. What that field means depends on the kind: words
// for a text, a title key for a button, a name for a symbol or an image.
ViewNode symbol(std::string name, ColorName color, TextStyle size) {
    ViewNode node;
    node.kind = ViewNode::Kind::symbol;
    node.text = std::move(name);
    node.color = color;
    node.style = size;
    return node;
}

ViewNode button(std::string titleKey, std::function<void()> action) {
    ViewNode node;
    node.kind = ViewNode::Kind::button;
    node.text = std::move(titleKey);
    node.localized = true;
    node.onPress = std::move(action);
    return node;
}

ViewNode divider() {
    ViewNode node;
    node.kind = ViewNode::Kind::divider;
    return node;
}

ViewNode flexibleSpace() {
    ViewNode node;
    node.kind = ViewNode::Kind::spacer;
    return node;
}

ViewNode fullWidth(ViewNode node) {
    node.fillsWidth = true;
    return node;
}

// The extension and options cards: padded, on the control background with a
// hairline border along the same rounded outline.
ViewNode card(ViewNode node) {
    node.padding = 14;
    node.background = Background{10, true, ColorName::controlBackground, 1.0, ColorName::separator, 1};
    return fullWidth(std::move(node));
}

}  // namespace

// Services is a struct of references, so copying it copies no service. The workspace, Safari,
// application and log objects must outlive this view and the closures in its nodes.
SettingsView::SettingsView(std::shared_ptr<Settings> s, std::optional<std::string> iconName, Services services)
    : s_(std::move(s)), iconName_(std::move(iconName)), services_(services) {}

Subscription SettingsView::observeInvalidation(std::function<void()> redraw) {
    // The callback runs before the model holds the new value. When free dragging goes from on to
    // off, a body() call made inside redraw would still read on, so drawing has to wait until the
    // setter has stored the value.
    return s_->observeWillChange(std::move(redraw));
}

ViewNode SettingsView::body() {
    ViewNode top = column(16, {});
    top.padding = kMargin;
    top.fixedWidth = kWidth;
    top.children.push_back(header());
    // Absent altogether once the permission is there and works: no gap is left.
    if (!s_->accessibilityOK() || s_->permissionTrouble() == PermissionTrouble::noEventTap)
        top.children.push_back(permissionBanner());
    top.children.push_back(extensionCard());
    top.children.push_back(optionsCard());
    top.children.push_back(footer());
    return top;
}

ViewNode SettingsView::header() const {
    std::vector<ViewNode> children;
    // Without an icon from the platform the header shows its texts alone.
    if (iconName_) {
        ViewNode icon;
        icon.kind = ViewNode::Kind::image;
        icon.text = *iconName_;
        icon.imageSize = 48;
        children.push_back(std::move(icon));
    }
    ViewNode title = localized("Safari Floatmere", TextStyle::title2);
    title.bold = true;
    // The version, for bug reports.
    children.push_back(
        column(2, {std::move(title), secondary(localized("Automatic Picture in Picture, placed anywhere.")),
                   secondary(verbatim(std::string("Version ") + Version::number(), TextStyle::caption))}));
    return row(12, std::move(children));
}

ViewNode SettingsView::permissionBanner() const {
    Workspace& workspace = services_.workspace;
    const auto& sent = services_.sentToAccessibilitySettings;
    // Shown with the permission granted only while the event tap cannot be made.
    const bool granted = s_->accessibilityOK();
    ViewNode message = wrapping(localized(granted ? kNoEventTap : kAllow));
    // When the permission does not take, the remedy goes below.
    if (granted || s_->permissionTrouble() == PermissionTrouble::notTaken)
        message = fullWidth(
            column(2, {std::move(message),
                       wrapping(secondary(localized(granted ? kRemedy : kStillNotAllowed, TextStyle::caption)))}));
    ViewNode banner =
        row(std::nullopt, {symbol("exclamationmark.triangle.fill", ColorName::systemOrange, TextStyle::body),
                           std::move(message), flexibleSpace(),
                           // The result is not looked at: a failure changes nothing.
                           button("Open Settings…", [&workspace, &sent] {
                               workspace.openURL(kAccessibilitySettingsURL);
                               sent();
                           })});
    banner.padding = 10;
    banner.background = Background{8, true, ColorName::systemOrange, 0.12, std::nullopt, 0};
    return fullWidth(std::move(banner));
}

ViewNode SettingsView::extensionCard() const {
    // Read once, so that the title and the symbol agree within a drawing. The model starts with
    // false and learns the real state from a query answered later, so the card can ask to turn on
    // an extension that is already on until the answer arrives.
    const bool on = s_->extensionEnabled();
    SafariExtensions& safari = services_.safariExtensions;
    ViewNode texts = fullWidth(
        column(2, {localized(on ? "Safari extension is on" : "Turn on the Safari extension"),
                   wrapping(secondary(localized("Floatmere on tab switch, the PiP button and ⌥P live in the extension.",
                                                TextStyle::caption)))}));
    return card(row(10, {on ? symbol("checkmark.circle.fill", ColorName::systemGreen, TextStyle::title2)
                            : symbol("safari", ColorName::accent, TextStyle::title2),
                         std::move(texts),
                         // Only a later state query changes the card; an error is dropped.
                         button("Safari Settings…", [&safari] {
                             safari.showPreferences(Identity::kExtensionIdentifier, [](std::optional<std::string>) {});
                         })}));
}

ViewNode SettingsView::option(const Options::Row& row) const {
    const bool on = s_->value(row.option);
    const char* subtitle = !on && row.subtitleWhenOff ? row.subtitleWhenOff : row.subtitle;
    ViewNode toggle;
    toggle.kind = ViewNode::Kind::toggle;
    toggle.option = row.key;
    toggle.isOn = on;
    toggle.onToggle = [s = s_, option = row.option](bool value) { s->set(option, value); };
    toggle.children.push_back(
        fullWidth(column(2, {verbatim(row.title), wrapping(secondary(verbatim(subtitle, TextStyle::caption)))})));
    return fullWidth(std::move(toggle));
}

// While macOS waits for the user to approve the login item, its switch is
// off and says why, with the way to approve it.
ViewNode SettingsView::loginItemApproval() const {
    Workspace& workspace = services_.workspace;
    return fullWidth(
        row(std::nullopt,
            {wrapping(secondary(localized("Waiting for your approval in Login Items.", TextStyle::caption))),
             flexibleSpace(), button("Login Items…", [&workspace] { workspace.openURL(kLoginItemsSettingsURL); })}));
}

ViewNode SettingsView::optionsCard() const {
    ViewNode options = column(12, {});
    for (const auto& row : Options::all()) {
        if (!options.children.empty()) options.children.push_back(divider());
        options.children.push_back(option(row));
        if (row.option == Option::openAtLogin && s_->loginItemStatus() == LoginItemStatus::requiresApproval)
            options.children.push_back(loginItemApproval());
    }
    return card(std::move(options));
}

ViewNode SettingsView::footer() const {
    Workspace& workspace = services_.workspace;
    Log& log = services_.log;
    Application& application = services_.application;
    return fullWidth(
        row(std::nullopt, {button("Show Log", [&workspace, &log] { workspace.openFile(log.url()); }),
                           // Asks first: the answer decides what is forgotten.
                           button("Forget Places and Sizes…", services_.forgetPlacesAndSizes), flexibleSpace(),
                           button("Quit Safari Floatmere", [&application] { application.terminate(); })}));
}

}  // namespace floatmere
