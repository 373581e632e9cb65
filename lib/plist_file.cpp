#include "lib/plist_file.hpp"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace floatmere::plistfile {

namespace {

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr double kAppleEpoch = 978307200.0;

struct Freer {
    void operator()(plist_t p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, Freer>;

// A string as valid UTF-8: each ill-formed sequence (its longest start that
// could begin a character) becomes U+FFFD. libplist stores strings as UTF-8
// or UTF-16 and cuts one short at the first byte it cannot convert, and any
// program can write such bytes into a file: so that a value read is written
// back the same, strings are made valid both ways.
std::string validUtf8(const std::string& text) {
    constexpr const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The length of the character and the range its second byte must lie in.
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        std::size_t good = length == 0 ? 0 : 1;
        while (good > 0 && good < length && i + good < n) {
            const unsigned char next = bytes[i + good];
            if (next < (good == 1 ? low : 0x80) || next > (good == 1 ? high : 0xBF)) break;
            ++good;
        }
        if (length != 0 && good == length) {
            out.append(text, i, length);
            i += length;
        } else {
            out += kReplacement;
            i += std::max<std::size_t>(good, 1);
        }
    }
    return out;
}

// The dates libplist holds, in seconds since 2001: 32-bit whole seconds, the
// same distance either way.
constexpr double kEarliestDate = -2147483647.0;
constexpr double kLatestDate = 2147483646.0;

// libplist keeps a date as seconds since 2001 in a double and hands it out
// as the whole seconds, cut toward zero, and the microseconds of the rest,
// cut and without their sign.
PlistDate dateOf(plist_t node) {
    int32_t sec = 0, usec = 0;
    plist_get_date_val(node, &sec, &usec);
    // Beyond 32-bit seconds it hands out any numbers (the most negative
    // 32-bit integer among them): such a date is held to the earliest.
    if (sec < kEarliestDate || usec < 0 || usec >= 1000000) return PlistDate{kAppleEpoch + kEarliestDate};
    return PlistDate{kAppleEpoch + sec + (sec < 0 ? -usec : usec) / 1e6};
}

std::int64_t microseconds(const PlistDate& date) { return std::llround((date.secondsSince1970 - kAppleEpoch) * 1e6); }

// The date that libplist reads from a binary property list holding this one.
std::int64_t microsecondsWrittenAndRead(int32_t sec, int32_t usec) {
    plist_t node = plist_new_date(sec, usec);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    plist_free(node);
    plist_t back = nullptr;
    if (bytes) plist_from_bin(bytes, length, &back);
    plist_to_bin_free(bytes);
    if (!back) return std::numeric_limits<std::int64_t>::min();
    const auto read = microseconds(dateOf(back));
    plist_free(back);
    return read;
}

// A date node that reads back as the date, to the microsecond: since the
// reading cuts, the microsecond written is the one (of it and its
// neighbours) that comes back, so that rewriting a file never moves a date.
// libplist holds 32-bit seconds: dates are kept within some 68 years of 2001;
// and it reads a date within the last second before 2001 as after it.
plist_t dateNode(const PlistDate& date) {
    const double raw = date.secondsSince1970 - kAppleEpoch;
    const double since = raw >= kEarliestDate ? std::min(raw, kLatestDate) : kEarliestDate;
    const double whole = std::floor(since);
    const auto sec = static_cast<int32_t>(whole);
    const auto usec = static_cast<int32_t>(std::lround((since - whole) * 1e6));
    const auto wanted = microseconds(PlistDate{kAppleEpoch + whole + usec / 1e6});
    for (const int32_t nudge : {0, 1, -1})
        if (microsecondsWrittenAndRead(sec, usec + nudge) == wanted) return plist_new_date(sec, usec + nudge);
    return plist_new_date(sec, usec);
}

plist_t toNode(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> plist_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                return plist_new_bool(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return plist_new_uint(static_cast<uint64_t>(v));
            } else if constexpr (std::is_same_v<T, double>) {
                return plist_new_real(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return plist_new_string(validUtf8(v).c_str());
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                return dateNode(v);
            } else if constexpr (std::is_same_v<T, PlistData>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                plist_t array = plist_new_array();
                for (const auto& item : v) plist_array_append_item(array, toNode(item));
                return array;
            } else {
                plist_t dict = plist_new_dict();
                for (const auto& [key, item] : v) plist_dict_set_item(dict, validUtf8(key).c_str(), toNode(item));
                return dict;
            }
        },
        value.storage());
}

// Deeper nesting than any preferences file has: refused instead of
// recursing until the stack runs out.
constexpr int kMaxDepth = 512;

std::optional<PlistValue> fromNode(plist_t node, int depth, bool& tooDeep) {
    if (depth > kMaxDepth) {
        tooDeep = true;
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return PlistValue(b != 0);
        }
        case PLIST_UINT: {
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return PlistValue(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return PlistValue(d);
        }
        case PLIST_STRING: {
            // Read in place: libplist's copying getter asserts that a string
            // ends at its first NUL, which a UTF-16 string need not. It ends
            // there here, as it would when written again.
            uint64_t length = 0;
            const char* s = plist_get_string_ptr(node, &length);
            return PlistValue(validUtf8(s ? std::string(s, ::strnlen(s, length)) : std::string()));
        }
        case PLIST_DATE: return PlistValue(dateOf(node));
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            PlistData data(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + length);
            std::free(bytes);
            return PlistValue(std::move(data));
        }
        case PLIST_ARRAY: {
            PlistArray array;
            const uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i)
                if (auto item = fromNode(plist_array_get_item(node, i), depth + 1, tooDeep))
                    array.push_back(std::move(*item));
            return PlistValue(std::move(array));
        }
        case PLIST_DICT: {
            PlistDictionary dict;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                if (!item) {
                    std::free(key);
                    break;
                }
                if (auto v = fromNode(item, depth + 1, tooDeep)) dict.emplace(validUtf8(key ? key : ""), std::move(*v));
                std::free(key);
            }
            std::free(it);
            return PlistValue(std::move(dict));
        }
        default: return std::nullopt;  // keys and UIDs never stand alone in what we store
    }
}

// libplist parses nested arrays and dictionaries by recursion, and in a
// binary property list it parses an object again for every reference to it.
// Any program of the user can write a preferences file, so the shape of the
// bytes is judged first, without recursing: nesting beyond kMaxDepth would
// overflow the stack inside libplist, and a container referenced from many
// places multiplies into more values than memory holds.

std::uint64_t bigEndian(const unsigned char* bytes, unsigned width) {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Whether a binary property list ("bplist00", objects, offset table, 32-byte
// trailer) nests no deeper than kMaxDepth and stands for no more values than
// it has bytes, a value counted once for every place that refers to it (a
// file whose containers are not shared never comes near). A table that
// points outside the file or refers in a circle is refused too, and so is a
// dictionary key that libplist cannot hand out.
bool binaryShapeIsSound(const std::string& bytes) {
    constexpr std::uint64_t kHeader = 8, kTrailer = 32;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t length = bytes.size();
    if (length < kHeader + kTrailer) return false;
    const std::uint64_t end = length - kTrailer;  // where the objects and the offset table end
    const unsigned char* trailer = data + end;
    const unsigned offsetSize = trailer[6], refSize = trailer[7];
    const std::uint64_t objects = bigEndian(trailer + 8, 8), top = bigEndian(trailer + 16, 8),
                        table = bigEndian(trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8) return false;
    if (objects == 0 || top >= objects || table > end || (end - table) / offsetSize < objects) return false;

    struct References {
        std::uint64_t first = 0;  // where the first reference starts
        std::uint64_t count = 0;
        std::uint64_t keys = 0;  // how many of them, first, are a dictionary's keys
    };
    // An array's or a set's references to its items, a dictionary's to its
    // keys and then its values; none for other objects.
    auto referencesOf = [&](std::uint64_t object) -> std::optional<References> {
        const std::uint64_t offset = bigEndian(data + table + object * offsetSize, offsetSize);
        if (offset < kHeader || offset >= end) return std::nullopt;
        const unsigned kind = data[offset] >> 4;
        constexpr unsigned kArray = 0xA, kSet = 0xC, kDictionary = 0xD;
        if (kind != kArray && kind != kSet && kind != kDictionary) return References{};
        std::uint64_t count = data[offset] & 0x0F;
        std::uint64_t position = offset + 1;
        if (count == 0x0F) {  // the count follows as an integer object
            if (position >= end || (data[position] >> 4) != 0x1) return std::nullopt;
            const unsigned width = 1u << (data[position] & 0x0F);
            if (width > 8 || end - position - 1 < width) return std::nullopt;
            count = bigEndian(data + position + 1, width);
            position += 1 + width;
        }
        if (count > end) return std::nullopt;
        const std::uint64_t references = kind == kDictionary ? 2 * count : count;
        if ((end - position) / refSize < references) return std::nullopt;
        return References{position, references, kind == kDictionary ? count : 0};
    };
    // Whether an object is a UTF-16 string holding U+0000: libplist cannot
    // hand out such a key (it asserts that a key ends at its first NUL).
    auto keyLibplistRefuses = [&](std::uint64_t object) {
        const std::uint64_t offset = bigEndian(data + table + object * offsetSize, offsetSize);
        if (offset < kHeader || offset >= end || (data[offset] >> 4) != 0x6) return false;
        std::uint64_t units = data[offset] & 0x0F;
        std::uint64_t position = offset + 1;
        if (units == 0x0F) {
            if (position >= end || (data[position] >> 4) != 0x1) return false;
            const unsigned width = 1u << (data[position] & 0x0F);
            if (width > 8 || end - position - 1 < width) return false;
            units = bigEndian(data + position + 1, width);
            position += 1 + width;
        }
        for (std::uint64_t i = 0; i < units && position + 1 < end; ++i, position += 2)
            if (data[position] == 0 && data[position + 1] == 0) return true;
        return false;
    };

    // A depth-first walk with an explicit path; each object is walked once
    // and remembered by how many levels and values it holds.
    enum : std::uint8_t { unseen, onPath, walked };
    std::vector<std::uint8_t> state(objects, unseen);
    std::vector<std::uint16_t> levels(objects);
    std::vector<std::uint64_t> values(objects);
    struct Step {
        std::uint64_t object;
        References references;
        std::uint64_t next;
    };
    std::vector<Step> path;
    auto enter = [&](std::uint64_t object) {
        if (path.size() > static_cast<std::size_t>(kMaxDepth)) return false;
        const auto references = referencesOf(object);
        if (!references) return false;
        state[object] = onPath;
        levels[object] = 1;
        values[object] = 1;
        path.push_back({object, *references, 0});
        return true;
    };
    // Adds a walked child's levels and values to the object at the path's end.
    auto fold = [&](std::uint64_t child) {
        const std::uint64_t parent = path.back().object;
        levels[parent] = std::max<std::uint16_t>(levels[parent], levels[child] + 1);
        values[parent] = std::min(values[parent] + values[child], length + 1);
    };
    if (!enter(top)) return false;
    while (!path.empty()) {
        Step& step = path.back();
        if (step.next == step.references.count) {
            const std::uint64_t done = step.object;
            state[done] = walked;
            path.pop_back();
            if (!path.empty()) fold(done);
            continue;
        }
        const bool key = step.next < step.references.keys;
        const std::uint64_t child = bigEndian(data + step.references.first + step.next++ * refSize, refSize);
        if (child >= objects || state[child] == onPath) return false;
        if (key && keyLibplistRefuses(child)) return false;
        if (state[child] == unseen) {
            if (!enter(child)) return false;
        } else {
            // Walked before at another place: its deepest value must fit here too.
            if (path.size() + levels[child] - 1 > static_cast<std::size_t>(kMaxDepth)) return false;
            fold(child);
        }
    }
    return values[top] <= length;
}

// Whether an XML property list's arrays and dictionaries nest no deeper than
// kMaxDepth, judged by its tags alone.
bool xmlNestingIsShallow(const std::string& bytes) {
    int open = 0;
    for (auto at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1)) {
        if (bytes.compare(at, 6, "<array") == 0 || bytes.compare(at, 5, "<dict") == 0) {
            const auto close = bytes.find('>', at);
            if (close == std::string::npos) return true;  // not XML: libplist refuses it
            if (bytes[close - 1] != '/' && ++open > kMaxDepth + 1) return false;
        } else if (bytes.compare(at, 7, "</array") == 0 || bytes.compare(at, 6, "</dict") == 0) {
            --open;
        }
    }
    return true;
}

// Why a call on `path` failed, from errno.
std::string failureOn(const std::string& path, int error) { return path + ": " + std::strerror(error); }

}  // namespace

std::string groupPreferencesPath(const std::string& home, const std::string& group) {
    return home + "/Library/Group Containers/" + group + "/Library/Preferences/" + group + ".plist";
}

std::optional<PlistValue> parse(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    const bool binary = bytes.compare(0, 6, "bplist") == 0;
    if (binary ? !binaryShapeIsSound(bytes) : !xmlNestingIsShallow(bytes)) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    Node owner(root);
    bool tooDeep = false;
    auto value = fromNode(root, 0, tooDeep);
    if (tooDeep) return std::nullopt;
    return value;
}

std::string encodeBinary(const PlistValue& value) {
    Node node(toNode(value));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node.get(), &bytes, &length);
    std::string out(bytes ? bytes : "", length);
    plist_to_bin_free(bytes);
    return out;
}

ReadResult read(const std::string& path) {
    // Not blocking: a FIFO put in the file's place must not hold the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {ReadStatus::missing, PlistDictionary{}, {}};
        return {ReadStatus::failed, PlistDictionary{}, failureOn(path, errno)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string error = S_ISDIR(info.st_mode) ? failureOn(path, EISDIR) : path + ": not a regular file";
        ::close(fd);
        return {ReadStatus::failed, PlistDictionary{}, error};
    }
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return {ReadStatus::failed, PlistDictionary{}, failureOn(path, error)};
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto value = parse(bytes);
    if (!value) return {ReadStatus::unreadable, PlistDictionary{}, {}};
    return {ReadStatus::ok, std::move(*value), {}};
}

bool writeAtomically(const std::string& path, const PlistValue& value, Durability durability) {
    std::string failure;
    return writeAtomically(path, value, durability, failure);
}

bool writeAtomically(const std::string& path, const PlistValue& value, Durability durability, std::string& failure) {
    const std::string bytes = encodeBinary(value);
    static std::atomic<unsigned> counter{0};
    const std::string temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = failureOn(temporary, errno);
        return false;
    }
    int error = 0;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A file-size limit shows here as EFBIG where SIGXFSZ is ignored.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // Synced before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty one.
    if (error == 0 && durability == Durability::synced && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = failureOn(path, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (error != 0) {
        failure = failureOn(temporary, error);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace floatmere::plistfile
