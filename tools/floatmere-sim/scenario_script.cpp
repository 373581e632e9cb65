#include "tools/floatmere-sim/scenario_script.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/core/decimal_text.hpp"
#include "lib/plist_json.hpp"

namespace floatmere::sim {

namespace {

// The parser's message without its own bookkeeping: "[json.exception.…] ",
// "parse error at line 1, column 5: syntax error while parsing value - " and
// "; last read: '…'" go, what was wrong stays.
std::string jsonReason(std::string message) {
    if (message.starts_with("[json.exception.")) message.erase(0, message.find("] ") + 2);
    if (const auto dash = message.find(" - "); message.starts_with("parse error") && dash != std::string::npos)
        message.erase(0, dash + 3);
    if (const auto last = message.find("; last read:"); last != std::string::npos) message.resize(last);
    return message;
}

}  // namespace

ScriptLine parseScriptLine(const std::string& text) {
    ScriptLine out;
    size_t i = 0;
    const size_t n = text.size();
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < n) {
        while (i < n && blank(text[i])) ++i;
        if (i >= n || text[i] == '#') break;
        if (text[i] == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i < n && (text[i] == '"' || text[i] == '\\')) {
                        word += text[i++];
                        continue;
                    }
                    throw ScriptError("bad escape in quoted string (only \\\" and \\\\)");
                }
                word += c;
            }
            if (!closed) throw ScriptError("unterminated quoted string");
            if (i < n && !blank(text[i]) && text[i] != '#')
                throw ScriptError("a quoted string must be followed by a blank");
            out.words.push_back(std::move(word));
            out.quoted.push_back(true);
            continue;
        }
        size_t start = i;
        while (i < n && !blank(text[i]) && text[i] != '#' && text[i] != '"') ++i;
        std::string word = text.substr(start, i - start);
        if (word == "=") {
            // A # outside the JSON text's strings starts a comment here too.
            std::string rest = text.substr(i);
            bool inString = false;
            for (size_t k = 0; k < rest.size(); ++k) {
                if (inString && rest[k] == '\\') {
                    ++k;
                } else if (rest[k] == '"') {
                    inString = !inString;
                } else if (!inString && rest[k] == '#') {
                    rest.resize(k);
                    break;
                }
            }
            const auto first = rest.find_first_not_of(" \t");
            const auto last = rest.find_last_not_of(" \t\r");
            if (first == std::string::npos) throw ScriptError("missing JSON value after =");
            out.json = rest.substr(first, last - first + 1);
            break;
        }
        out.words.push_back(std::move(word));
        out.quoted.push_back(false);
    }
    return out;
}

double scriptNumber(const std::string& word) {
    const auto value = DecimalText::parse(word);
    if (!value) throw ScriptError("bad number \"" + word + "\"");
    return *value;
}

int scriptWindowNumber(const std::string& word) {
    const double v = scriptNumber(word);
    if (v < 1 || v != std::floor(v) || v > std::numeric_limits<int>::max())
        throw ScriptError("bad window number \"" + word + "\"");
    return static_cast<int>(v);
}

PlistValue scriptValue(const ScriptLine& line) {
    if (!line.json) throw ScriptError("expected = and a JSON value");
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(*line.json);
    } catch (const nlohmann::json::parse_error& e) {
        throw ScriptError("bad JSON value: " + jsonReason(e.what()) + " at character " + std::to_string(e.byte));
    } catch (const nlohmann::json::exception& e) {
        // A number that no double holds (1e400).
        throw ScriptError("bad JSON value: " + jsonReason(e.what()));
    }
    auto converted = PlistJson::fromJson(parsed, PlistJson::Invalid::fail);
    if (!converted.value) throw ScriptError("JSON value has no property-list form: " + converted.error);
    return *converted.value;
}

std::vector<ScriptLine> readScript(const std::string& path) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        // A folder opens as a file that reads as empty: say what it is.
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) throw ScriptError(path + ": a folder, not a script");
        errno = 0;
        file.open(path);
        if (!file) throw ScriptError(path + ": cannot read the script: " + std::strerror(errno));
        in = &file;
    }
    std::vector<ScriptLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(*in, text)) {
        ++number;
        try {
            auto line = parseScriptLine(text);
            if (line.words.empty()) continue;
            line.file = path;
            line.line = number;
            lines.push_back(std::move(line));
        } catch (const ScriptError& e) {
            throw ScriptError(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    if (in->bad()) throw ScriptError(path + ": cannot read the script: " + std::strerror(errno));
    return lines;
}

}  // namespace floatmere::sim
