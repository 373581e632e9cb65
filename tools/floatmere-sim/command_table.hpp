#pragma once
// The runner's tables: the script's commands, a command's sub-commands, the
// words an argument may be. Each row starts with its `word`; the errors that
// list what a line may say read the words from the same table, in its order.
#include <cstddef>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "tools/floatmere-sim/scenario_script.hpp"

namespace floatmere::sim::CommandTable {

// A word an argument may be, and what it stands for.
template <class Value>
struct Word {
    const char* word;
    Value value;
};

// The row for word, or null.
template <std::ranges::range Table>
const std::ranges::range_value_t<Table>* find(const Table& table, std::string_view word) {
    for (const auto& row : table)
        if (row.word == word) return &row;
    return nullptr;
}

// The words with separator between them: "log|window|pref".
template <std::ranges::range Table>
std::string words(const Table& table, std::string_view separator) {
    std::string text;
    for (const auto& row : table) {
        if (!text.empty()) text += separator;
        text += row.word;
    }
    return text;
}

// The words as a sentence lists them: "on, off or unknown".
template <std::ranges::range Table>
std::string choices(const Table& table) {
    std::string text;
    const auto count = static_cast<std::size_t>(std::ranges::distance(table));
    std::size_t i = 0;
    for (const auto& row : table) {
        if (i != 0) text += i + 1 == count ? " or " : ", ";
        text += row.word;
        ++i;
    }
    return text;
}

// The row for word; a script error listing the words when there is none:
// `expected on, off or unknown, found "maybe"`.
template <std::ranges::range Table>
const std::ranges::range_value_t<Table>& choose(const Table& table, const std::string& word) {
    if (const auto* row = find(table, word)) return *row;
    throw ScriptError("expected " + choices(table) + ", found \"" + word + "\"");
}

// One sub-command as a usage line shows it: "pip close N", "agent start".
// Rows with a `form` only: what follows the word, or null for nothing.
template <class Row>
std::string form(const Row& row, std::string_view command) {
    std::string text = std::string(command) + " " + row.word;
    if (row.form) text += std::string(" ") + row.form;
    return text;
}

// Each sub-command's form: "agent start", "agent latency MS".
template <std::ranges::range Table>
std::vector<std::string> forms(const Table& table, std::string_view command) {
    std::vector<std::string> all;
    for (const auto& row : table) all.push_back(form(row, command));
    return all;
}

// Every row's forms, in the table's order. Rows with `forms` only.
template <std::ranges::range Table>
std::vector<std::string> allForms(const Table& table) {
    std::vector<std::string> all;
    for (const auto& row : table) all.insert(all.end(), row.forms.begin(), row.forms.end());
    return all;
}

// Forms as one usage line shows them: "agent start | agent quit".
inline std::string usageLine(const std::vector<std::string>& forms) {
    std::string text;
    for (const auto& f : forms) text += (text.empty() ? "" : " | ") + f;
    return text;
}

}  // namespace floatmere::sim::CommandTable
