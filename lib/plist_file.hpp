#pragma once
// Property-list files on disk, read and written with libplist: what stores
// preferences domains both in the simulated desktop and in the extension host.
#include <optional>
#include <string>

#include "app/core/plist_value.hpp"

namespace floatmere::plistfile {

enum class ReadStatus {
    ok,
    missing,
    unreadable,  // read, but not a property list (or nested implausibly deep)
    failed,      // there, but its bytes could not be read: a folder, no permission, an I/O error
};

struct ReadResult {
    ReadStatus status = ReadStatus::missing;
    PlistValue value;   // the root; an empty dictionary unless ok
    std::string error;  // with failed: why, naming the file
};

// Where macOS keeps an application group's preferences domain under a home
// folder: in the group's container.
std::string groupPreferencesPath(const std::string& home, const std::string& group);

// Reads a binary or XML property list.
ReadResult read(const std::string& path);

// Parses a property list held in memory; none when it is not one, or when it
// nests deeper than any preferences file does (such a file is judged before
// libplist, which would recurse into it, sees it).
std::optional<PlistValue> parse(const std::string& bytes);
// Encodes as a binary property list.
std::string encodeBinary(const PlistValue& value);

enum class Durability {
    flushed,  // handed to the system; enough where a lost write is harmless
    synced,   // on disk before it replaces the old file
};

// Writes a binary property list atomically: a temporary file in the same
// folder takes the file's place, so readers see the old or the new content.
bool writeAtomically(const std::string& path, const PlistValue& value, Durability durability = Durability::flushed);
// The same, saying in `failure` why the file could not be written. The
// temporary file never outlives a failure.
bool writeAtomically(const std::string& path, const PlistValue& value, Durability durability, std::string& failure);

}  // namespace floatmere::plistfile
