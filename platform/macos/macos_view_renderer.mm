#include "platform/macos/macos_view_renderer.hpp"

#import <QuartzCore/QuartzCore.h>

#include <functional>
#include <utility>

#include "platform/macos/macos_bridge.hpp"

// The target of one control: runs the description's callback.
@interface FloatmereControlAction : NSObject
- (instancetype)initWithHandler:(std::function<void(id)>)handler;
- (void)perform:(id)sender;
@end

@implementation FloatmereControlAction {
    std::function<void(id)> _handler;
}

- (instancetype)initWithHandler:(std::function<void(id)>)handler {
    if ((self = [super init])) _handler = std::move(handler);
    return self;
}

- (void)perform:(id)sender {
    if (_handler) _handler(sender);
}

@end

// A label that wraps at whatever width the layout gives it: its preferred
// width follows its frame, so its height is that of all its lines.
@interface FloatmereWrappingLabel : NSTextField
@end

@implementation FloatmereWrappingLabel

- (void)layout {
    [super layout];
    const CGFloat width = NSWidth(self.frame);
    if (self.preferredMaxLayoutWidth != width) {
        self.preferredMaxLayoutWidth = width;
        [self invalidateIntrinsicContentSize];
    }
}

@end

// A filled rounded rectangle behind its one subview, optionally with a border
// stroked centred on the same outline. Colours are resolved for the view's
// appearance each time it changes.
@interface FloatmereBackgroundView : NSView
- (instancetype)initWithBackground:(const floatmere::Background&)background content:(NSView*)content;
@end

namespace floatmere::macos {

namespace {

NSColor* color(ColorName name) {
    switch (name) {
        case ColorName::primary: return NSColor.labelColor;
        case ColorName::secondary: return NSColor.secondaryLabelColor;
        case ColorName::systemOrange: return NSColor.systemOrangeColor;
        case ColorName::systemGreen: return NSColor.systemGreenColor;
        case ColorName::accent: return NSColor.controlAccentColor;
        case ColorName::controlBackground: return NSColor.controlBackgroundColor;
        case ColorName::separator: return NSColor.separatorColor;
    }
    return NSColor.labelColor;
}

NSFontTextStyle textStyle(TextStyle style) {
    switch (style) {
        case TextStyle::body: return NSFontTextStyleBody;
        case TextStyle::caption: return NSFontTextStyleCaption1;
        case TextStyle::title2: return NSFontTextStyleTitle2;
    }
    return NSFontTextStyleBody;
}

NSFont* font(const ViewNode& node) {
    NSFont* font = [NSFont preferredFontForTextStyle:textStyle(node.style) options:@{}];
    if (!node.bold) return font;
    NSFontDescriptor* bold = [font.fontDescriptor fontDescriptorWithSymbolicTraits:NSFontDescriptorTraitBold];
    return [NSFont fontWithDescriptor:bold size:0] ?: font;
}

NSString* displayText(const ViewNode& node) {
    NSString* text = toNSString(node.text);
    if (!node.localized) return text;
    // A key without an entry in the default table shows as itself.
    return [NSBundle.mainBundle localizedStringForKey:text value:nil table:nil];
}

// Priorities that decide who stretches in a row: a spacer before a view that
// fills the width, and both before anything else.
constexpr NSLayoutPriority kSpacerHugging = 1;
constexpr NSLayoutPriority kFillHugging = 100;

class ViewRenderer {
public:
    explicit ViewRenderer(NSMutableArray* targets) : targets_(targets) {}

    NSView* view(const ViewNode& node) {
        NSView* content = plainView(node);
        content.translatesAutoresizingMaskIntoConstraints = NO;
        if (node.fixedWidth) [content.widthAnchor constraintEqualToConstant:*node.fixedWidth].active = YES;
        if (!node.background) return content;
        FloatmereBackgroundView* background = [[FloatmereBackgroundView alloc] initWithBackground:*node.background
                                                                                          content:content];
        background.translatesAutoresizingMaskIntoConstraints = NO;
        return background;
    }

private:
    NSView* plainView(const ViewNode& node) {
        switch (node.kind) {
            case ViewNode::Kind::column: return stack(node, NSUserInterfaceLayoutOrientationVertical);
            case ViewNode::Kind::row: return stack(node, NSUserInterfaceLayoutOrientationHorizontal);
            case ViewNode::Kind::text: return text(node);
            case ViewNode::Kind::symbol: return symbol(node);
            case ViewNode::Kind::image: return image(node);
            case ViewNode::Kind::toggle: return toggle(node);
            case ViewNode::Kind::button: return button(node);
            case ViewNode::Kind::divider: return divider();
            case ViewNode::Kind::spacer: return spacer();
        }
        return spacer();
    }

    NSStackView* stack(const ViewNode& node, NSUserInterfaceLayoutOrientation orientation) {
        const bool vertical = orientation == NSUserInterfaceLayoutOrientationVertical;
        NSStackView* stack = [[NSStackView alloc] init];
        stack.orientation = orientation;
        stack.distribution = NSStackViewDistributionFill;
        if (vertical)
            stack.alignment = node.alignment == Alignment::center ? NSLayoutAttributeCenterX : NSLayoutAttributeLeading;
        else
            stack.alignment = node.alignment == Alignment::center ? NSLayoutAttributeCenterY : NSLayoutAttributeTop;
        if (node.spacing) stack.spacing = *node.spacing;
        const CGFloat padding = node.padding;
        stack.edgeInsets = NSEdgeInsetsMake(padding, padding, padding, padding);
        // A stack keeps its natural size unless the description lets it fill.
        [stack setHuggingPriority:NSLayoutPriorityDefaultHigh forOrientation:NSLayoutConstraintOrientationVertical];
        [stack setHuggingPriority:node.fillsWidth ? kFillHugging : NSLayoutPriorityDefaultHigh
                   forOrientation:NSLayoutConstraintOrientationHorizontal];

        for (const ViewNode& child : node.children) {
            NSView* view = this->view(child);
            [stack addArrangedSubview:view];
            // In a column, a child that fills the width spans the column
            // inside its padding; so do dividers, and toggles, whose switch
            // sits at the trailing edge.
            if (vertical &&
                (child.fillsWidth || child.kind == ViewNode::Kind::divider || child.kind == ViewNode::Kind::toggle))
                [view.widthAnchor constraintEqualToAnchor:stack.widthAnchor constant:-2 * padding].active = YES;
            if (!vertical && child.fillsWidth && ![view isKindOfClass:[NSStackView class]])
                [view setContentHuggingPriority:kFillHugging forOrientation:NSLayoutConstraintOrientationHorizontal];
        }
        return stack;
    }

    NSTextField* text(const ViewNode& node) {
        NSString* string = displayText(node);
        NSTextField* label =
            node.wraps ? [FloatmereWrappingLabel wrappingLabelWithString:string] : [NSTextField labelWithString:string];
        label.font = font(node);
        label.textColor = color(node.color);
        if (node.wraps)
            // Narrower rather than wider than the container: the text wraps.
            [label setContentCompressionResistancePriority:NSLayoutPriorityDefaultLow
                                            forOrientation:NSLayoutConstraintOrientationHorizontal];
        return label;
    }

    NSImageView* symbol(const ViewNode& node) {
        NSImage* image = [NSImage imageWithSystemSymbolName:toNSString(node.text) accessibilityDescription:nil];
        NSImageView* view = [NSImageView imageViewWithImage:image ?: [[NSImage alloc] init]];
        view.symbolConfiguration = [NSImageSymbolConfiguration configurationWithTextStyle:textStyle(node.style)
                                                                                    scale:NSImageSymbolScaleMedium];
        view.contentTintColor = color(node.color);
        [view setContentHuggingPriority:NSLayoutPriorityRequired
                         forOrientation:NSLayoutConstraintOrientationHorizontal];
        return view;
    }

    NSImageView* image(const ViewNode& node) {
        NSImage* image = [NSImage imageNamed:toNSString(node.text)];
        NSImageView* view = [NSImageView imageViewWithImage:image ?: [[NSImage alloc] init]];
        view.imageScaling = NSImageScaleProportionallyUpOrDown;
        if (node.imageSize) {
            [view.widthAnchor constraintEqualToConstant:*node.imageSize].active = YES;
            [view.heightAnchor constraintEqualToConstant:*node.imageSize].active = YES;
        }
        return view;
    }

    // A switch at the trailing edge with its label (the node's children, or
    // its text) taking the rest of the row.
    NSStackView* toggle(const ViewNode& node) {
        NSView* label;
        if (node.children.empty()) {
            label = text(node);
        } else {
            ViewNode column;
            column.kind = ViewNode::Kind::column;
            column.children = node.children;
            column.spacing = 0;
            label = view(node.children.size() == 1 ? node.children.front() : column);
        }
        NSSwitch* control = [[NSSwitch alloc] init];
        control.state = node.isOn ? NSControlStateValueOn : NSControlStateValueOff;
        control.accessibilityLabel = toNSString(firstText(node));
        std::function<void(bool)> onToggle = node.onToggle;
        target(control, [onToggle](id sender) {
            if (onToggle) onToggle(((NSSwitch*)sender).state == NSControlStateValueOn);
        });

        NSStackView* row = [NSStackView stackViewWithViews:@[ label, control ]];
        row.orientation = NSUserInterfaceLayoutOrientationHorizontal;
        row.alignment = NSLayoutAttributeCenterY;
        row.distribution = NSStackViewDistributionFill;
        if ([label isKindOfClass:[NSStackView class]])
            [(NSStackView*)label setHuggingPriority:kFillHugging
                                     forOrientation:NSLayoutConstraintOrientationHorizontal];
        else
            [label setContentHuggingPriority:kFillHugging forOrientation:NSLayoutConstraintOrientationHorizontal];
        [control setContentHuggingPriority:NSLayoutPriorityRequired
                            forOrientation:NSLayoutConstraintOrientationHorizontal];
        [row setHuggingPriority:node.fillsWidth ? kFillHugging : NSLayoutPriorityDefaultHigh
                 forOrientation:NSLayoutConstraintOrientationHorizontal];
        return row;
    }

    NSButton* button(const ViewNode& node) {
        std::function<void()> onPress = node.onPress;
        NSButton* button = [NSButton buttonWithTitle:displayText(node) target:nil action:nil];
        target(button, [onPress](id) {
            if (onPress) onPress();
        });
        [button setContentHuggingPriority:NSLayoutPriorityDefaultHigh
                           forOrientation:NSLayoutConstraintOrientationHorizontal];
        return button;
    }

    NSBox* divider() {
        NSBox* box = [[NSBox alloc] init];
        box.boxType = NSBoxSeparator;
        return box;
    }

    NSView* spacer() {
        NSView* view = [[NSView alloc] init];
        for (NSLayoutConstraintOrientation o :
             {NSLayoutConstraintOrientationHorizontal, NSLayoutConstraintOrientationVertical}) {
            [view setContentHuggingPriority:kSpacerHugging forOrientation:o];
            [view setContentCompressionResistancePriority:kSpacerHugging forOrientation:o];
        }
        return view;
    }

    // Controls refer to their targets weakly; the renderer's list keeps them.
    void target(NSControl* control, std::function<void(id)> handler) {
        FloatmereControlAction* action = [[FloatmereControlAction alloc] initWithHandler:std::move(handler)];
        [targets_ addObject:action];
        control.target = action;
        control.action = @selector(perform:);
    }

    static std::string firstText(const ViewNode& node) {
        if (node.kind == ViewNode::Kind::text || node.kind == ViewNode::Kind::toggle) {
            if (!node.text.empty()) return node.text;
        }
        for (const ViewNode& child : node.children)
            if (std::string found = firstText(child); !found.empty()) return found;
        return {};
    }

    NSMutableArray* targets_;
};

}  // namespace

// Adds the view to the container with its four edges on the container's.
static void pinToEdges(NSView* content, NSView* container) {
    [container addSubview:content];
    [NSLayoutConstraint activateConstraints:@[
        [content.leadingAnchor constraintEqualToAnchor:container.leadingAnchor],
        [content.trailingAnchor constraintEqualToAnchor:container.trailingAnchor],
        [content.topAnchor constraintEqualToAnchor:container.topAnchor],
        [content.bottomAnchor constraintEqualToAnchor:container.bottomAnchor],
    ]];
}

}  // namespace floatmere::macos

@implementation FloatmereBackgroundView {
    floatmere::Background _background;
    CALayer* _border;
}

- (instancetype)initWithBackground:(const floatmere::Background&)background content:(NSView*)content {
    if ((self = [super initWithFrame:NSZeroRect])) {
        _background = background;
        self.wantsLayer = YES;
        floatmere::macos::pinToEdges(content, self);
        if (_background.borderColor && _background.borderWidth > 0) _border = [CALayer layer];
    }
    return self;
}

- (BOOL)wantsUpdateLayer {
    return YES;
}

- (void)updateLayer {
    const floatmere::Background& b = _background;
    CALayer* layer = self.layer;
    CALayer* border = _border;
    CALayerCornerCurve curve = b.continuousCorners ? kCACornerCurveContinuous : kCACornerCurveCircular;
    layer.cornerRadius = b.cornerRadius;
    layer.cornerCurve = curve;
    // Dynamic colours resolve against the current drawing appearance.
    [self.effectiveAppearance performAsCurrentDrawingAppearance:^{
      layer.backgroundColor = [floatmere::macos::color(b.fill) colorWithAlphaComponent:b.fillOpacity].CGColor;
      if (border && b.borderColor) border.borderColor = floatmere::macos::color(*b.borderColor).CGColor;
    }];
    if (border) {
        if (!border.superlayer) [layer addSublayer:border];
        border.borderWidth = b.borderWidth;
        border.cornerCurve = curve;
    }
}

- (void)layout {
    [super layout];
    if (!_border) return;
    // A layer's border lies inside its bounds; growing the layer by half the
    // width on every side centres the line on the background's outline.
    const CGFloat half = _background.borderWidth / 2;
    _border.frame = NSInsetRect(self.bounds, -half, -half);
    _border.cornerRadius = _background.cornerRadius + half;
}

@end

@implementation FloatmereHostingController {
    std::shared_ptr<floatmere::HostedView> _content;
    floatmere::Subscription _invalidation;
    NSMutableArray* _targets;
    BOOL _renderPending;
}

- (instancetype)initWithContent:(std::shared_ptr<floatmere::HostedView>)content {
    if ((self = [super initWithNibName:nil bundle:nil])) {
        _content = std::move(content);
        __weak FloatmereHostingController* weakSelf = self;
        _invalidation = _content->observeInvalidation([weakSelf] { [weakSelf scheduleRender]; });
    }
    return self;
}

- (void)loadView {
    self.view = [[NSView alloc] initWithFrame:NSZeroRect];
    [self render];
    // The window made from this controller starts at the content's size.
    [self.view setFrameSize:self.view.fittingSize];
}

// The notice comes before the new values are stored, and may come from
// inside a control's own action: the view is drawn on the next turn of the
// main queue, once for any number of notices.
- (void)scheduleRender {
    if (_renderPending) return;
    _renderPending = YES;
    __weak FloatmereHostingController* weakSelf = self;
    dispatch_async(dispatch_get_main_queue(), ^{
      [weakSelf renderPending];
    });
}

- (void)renderPending {
    _renderPending = NO;
    if (self.viewLoaded) [self render];
}

- (void)render {
    NSMutableArray* targets = [NSMutableArray array];
    NSView* content = floatmere::macos::ViewRenderer(targets).view(_content->body());
    NSView* container = self.view;
    for (NSView* old in [container.subviews copy]) [old removeFromSuperview];
    // The container takes the content's size, and the window follows it.
    floatmere::macos::pinToEdges(content, container);
    _targets = targets;
}

@end
