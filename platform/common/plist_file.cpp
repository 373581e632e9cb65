/*
 * Turns property-list values into binary property-list files and back through libplist's C nodes.
 * Reading goes from file bytes to a node tree to values, and any failure along the way ends as a
 * status rather than an exception from the parser. Writing goes from values to nodes to bytes,
 * then to a temporary file that is renamed over the target. The node trees exist only inside a
 * conversion, and each root has one owner that frees the tree.
 */
#include "platform/common/plist_file.hpp"

#include <plist/plist.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace floatmere::plistfile {

namespace {

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr double kAppleEpoch = 978307200.0;

// plist_t is a plain void pointer, so the smart pointer needs this deleter. Freeing a root frees
// its children too, so only roots belong in a Node.
struct Freer {
    void operator()(plist_t p) const { plist_free(p); }
};
using Node = std::unique_ptr<void, Freer>;

// Builds the tree from the leaves up, picking the branch at compile time by the stored type. The
// caller owns the returned root; child nodes belong to the array or dictionary they were added to.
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
                return plist_new_string(v.c_str());
            } else if constexpr (std::is_same_v<T, PlistDate>) {
                // The format takes whole seconds and microseconds apart. Rounding down rather than
                // towards zero keeps the microseconds from going negative before 2001: -0.25 s
                // becomes -1 s and 750000 µs.
                const double since = v.secondsSince1970 - kAppleEpoch;
                const double whole = std::floor(since);
                return plist_new_date(static_cast<int32_t>(whole),
                                      static_cast<int32_t>(std::lround((since - whole) * 1e6)));
            } else if constexpr (std::is_same_v<T, PlistData>) {
                return plist_new_data(reinterpret_cast<const char*>(v.data()), v.size());
            } else if constexpr (std::is_same_v<T, PlistArray>) {
                plist_t array = plist_new_array();
                for (const auto& item : v) plist_array_append_item(array, toNode(item));
                return array;
            } else {
                plist_t dict = plist_new_dict();
                for (const auto& [key, item] : v) plist_dict_set_item(dict, key.c_str(), toNode(item));
                return dict;
            }
        },
        value.storage());
}

// Deeper nesting than any preferences file has: refused instead of
// recursing until the stack runs out.
constexpr int kMaxDepth = 512;

// Copies a node into a value without taking ownership of it. None has two meanings: an unsupported
// kind, which the caller just leaves out, or nesting past the limit, which also sets tooDeep so
// that parse can refuse the whole document instead of returning one with holes.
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
            // The library hands out a copy of the text, which must be freed here once the
            // std::string has its own.
            char* s = nullptr;
            plist_get_string_val(node, &s);
            std::string text = s ? s : "";
            std::free(s);
            return PlistValue(std::move(text));
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // Reverses toNode's split: -1 s and 750000 µs give -0.25 s from the 2001 epoch.
            return PlistValue(PlistDate{kAppleEpoch + sec + usec / 1e6});
        }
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
            // Items of unsupported kinds are skipped, so later ones move up and the result can be
            // shorter than n.
            for (uint32_t i = 0; i < n; ++i)
                if (auto item = fromNode(plist_array_get_item(node, i), depth + 1, tooDeep)) array.push_back(std::move(*item));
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
                // A null item marks the end of the dictionary. The item still belongs to the tree,
                // but the key is a copy and is freed on both paths.
                if (!item) {
                    std::free(key);
                    break;
                }
                if (auto v = fromNode(item, depth + 1, tooDeep)) dict.emplace(key ? key : "", std::move(*v));
                std::free(key);
            }
            std::free(it);
            return PlistValue(std::move(dict));
        }
        default:
            return std::nullopt;  // keys and UIDs never stand alone in what we store
    }
}

}  // namespace

std::string groupPreferencesPath(const std::string& home, const std::string& group) {
    return home + "/Library/Group Containers/" + group + "/Library/Preferences/" + group + ".plist";
}

// Takes any format that plist_from_memory detects. The root is given to its owner before the
// conversion, so each later return frees the tree.
std::optional<PlistValue> parse(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root) return std::nullopt;
    Node owner(root);
    bool tooDeep = false;
    auto value = fromNode(root, 0, tooDeep);
    // A value may be present even now, with the deep part dropped, so the flag is checked before
    // the value is handed out.
    if (tooDeep) return std::nullopt;
    return value;
}

std::string encodeBinary(const PlistValue& value) {
    Node node(toNode(value));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node.get(), &bytes, &length);
    // The length is passed explicitly because binary data holds zero bytes, where a plain C string
    // would end.
    std::string out(bytes ? bytes : "", length);
    plist_to_bin_free(bytes);
    return out;
}

// Keeps a file that is not there apart from one that is there but cannot be opened or parsed. An
// empty file counts as unreadable, and both failures carry an empty dictionary.
ReadResult read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        return {exists ? ReadStatus::unreadable : ReadStatus::missing, PlistDictionary{}};
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = parse(bytes);
    if (!value) return {ReadStatus::unreadable, PlistDictionary{}};
    return {ReadStatus::ok, std::move(*value)};
}

bool writeAtomically(const std::string& path, const PlistValue& value, Durability durability) {
    const std::string bytes = encodeBinary(value);
    static std::atomic<unsigned> counter{0};
    // The temporary file sits beside the target so that the rename stays within one file system.
    // The process id and the counter keep simultaneous writers, in this process or another, off
    // each other's file.
    const std::string temporary =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // A write may be interrupted or take only part of the bytes. An interruption is retried;
        // another error or no progress ends the loop, and the length check below catches the
        // shortfall.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // Synced before the rename, so that a crash leaves the old file or the
    // whole new one, never an empty one.
    const bool synced = durability == Durability::flushed || ::fsync(fd) == 0;
    // Closing can report a delayed write error, so it counts towards success, and it runs even
    // when writing or syncing failed.
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (written != bytes.size() || !synced || !closed) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace floatmere::plistfile
