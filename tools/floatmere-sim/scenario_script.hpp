#pragma once
// Reading scenario scripts: one command a line, blank-separated words,
// "quoted strings" with \" and \\, # comments outside quotes, and after a
// lone = the rest of the line, up to a comment, as one JSON text.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/plist_value.hpp"

namespace floatmere::sim {

struct ScriptLine {
    std::string file;
    int line = 0;
    std::vector<std::string> words;
    std::vector<bool> quoted;         // per word: it was a quoted string
    std::optional<std::string> json;  // the text after =
};

// A script error: the runner exits with status 2, naming file and line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    bool located = false;  // the message names its file and line already
};

// Splits one line; empty words means nothing to do. Throws ScriptError.
ScriptLine parseScriptLine(const std::string& text);

// A word read as a decimal real ("12", "-3.5", "1e3"); throws ScriptError
// for anything else, hexadecimal and infinities included.
double scriptNumber(const std::string& word);
// A PiP window's number: a whole number from 1 on.
int scriptWindowNumber(const std::string& word);
// The line's value after =, as a property-list value; throws ScriptError when
// there is none, it is not JSON, or it has no property-list form (null).
PlistValue scriptValue(const ScriptLine& line);

// Reads a whole script (a file, or "-" for standard input).
std::vector<ScriptLine> readScript(const std::string& path);

}  // namespace floatmere::sim
