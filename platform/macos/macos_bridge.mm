#include "platform/macos/macos_bridge.hpp"

#include <type_traits>
#include <variant>

namespace floatmere::macos {

NSString* toNSString(const std::string& text) {
    NSString* string = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
    return string ?: @"";
}

std::string toStdString(NSString* _Nullable text) {
    const char* bytes = text.UTF8String;
    return bytes ? std::string(bytes) : std::string();
}

namespace {

PlistValue numberValue(NSNumber* number) {
    // NSNumber hides whether it holds a boolean, an integer or a real; the
    // CoreFoundation type behind it tells.
    CFTypeRef cf = (__bridge CFTypeRef)number;
    if (CFGetTypeID(cf) == CFBooleanGetTypeID()) return PlistValue(static_cast<bool>(number.boolValue));
    if (CFNumberIsFloatType((__bridge CFNumberRef)number)) return PlistValue(number.doubleValue);
    return PlistValue(static_cast<std::int64_t>(number.longLongValue));
}

}  // namespace

std::optional<PlistValue> toPlistValue(id _Nullable object) {
    if (!object) return std::nullopt;
    if ([object isKindOfClass:[NSString class]]) return PlistValue(toStdString(object));
    if ([object isKindOfClass:[NSNumber class]]) return numberValue(object);
    if ([object isKindOfClass:[NSDate class]]) return PlistValue(PlistDate{[(NSDate*)object timeIntervalSince1970]});
    if ([object isKindOfClass:[NSData class]]) {
        NSData* data = object;
        const auto* bytes = static_cast<const std::uint8_t*>(data.bytes);
        return PlistValue(PlistData(bytes, bytes + data.length));
    }
    if ([object isKindOfClass:[NSArray class]]) {
        PlistArray array;
        for (id element in (NSArray*)object)
            if (auto value = toPlistValue(element)) array.push_back(std::move(*value));
        return PlistValue(std::move(array));
    }
    if ([object isKindOfClass:[NSDictionary class]]) {
        PlistDictionary dictionary;
        NSDictionary* source = object;
        for (id key in source) {
            if (![key isKindOfClass:[NSString class]]) continue;
            if (auto value = toPlistValue(source[key]))
                dictionary.insert_or_assign(toStdString(key), std::move(*value));
        }
        return PlistValue(std::move(dictionary));
    }
    return std::nullopt;
}

id toFoundationObject(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> id {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return [NSNumber numberWithBool:v];
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return [NSNumber numberWithLongLong:v];
            } else if constexpr (std::is_same_v<T, double>) {
                return [NSNumber numberWithDouble:v];
            } else if constexpr (std::is_same_v<T, std::string>) {
                return toNSString(v);
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                return [NSDate dateWithTimeIntervalSince1970:v.secondsSince1970];
            } else if constexpr (std::is_same_v<T, PlistData>) {
                return [NSData dataWithBytes:v.data() length:v.size()];
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                NSMutableArray* array = [NSMutableArray arrayWithCapacity:v.size()];
                for (const PlistValue& element : v) [array addObject:toFoundationObject(element)];
                return [array copy];
            } else {
                NSMutableDictionary* dictionary = [NSMutableDictionary dictionaryWithCapacity:v.size()];
                for (const auto& [key, element] : v) dictionary[toNSString(key)] = toFoundationObject(element);
                return [dictionary copy];
            }
        },
        value.storage());
}

}  // namespace floatmere::macos
