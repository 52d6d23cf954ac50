#pragma once
// S-expressions as PCB tools write their files: lists in parentheses of
// atoms (bare words and numbers, or strings in double quotes with backslash
// escapes). Each node keeps the line it starts on, for messages. Nesting is
// bounded, so hostile depth is refused instead of exhausting the stack.

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::interop {

struct SexprNode {
    bool isList = false;
    std::string atom; // an atom's text, a string's without its quotes and escapes
    bool quoted = false; // the atom was a string
    std::vector<SexprNode> items; // a list's
    int line = 0;

    // A list's head word ("pad" for "(pad ...)"), empty for an atom.
    const std::string& Head() const;
    // The first item after the head that is the list of that head, if any.
    const SexprNode* Child(std::string_view head) const;
};

struct SexprLimits {
    int depth = 64; // lists within lists
    std::size_t nodes = std::size_t { 1 } << 22;
};

// The one expression the text holds. Refusals name the file and line:
// "NAME:LINE: reason.".
Result<SexprNode> ParseSexpr(
    std::string_view text, const std::string& name, const SexprLimits& limits = {});

} // namespace quorvane::interop
