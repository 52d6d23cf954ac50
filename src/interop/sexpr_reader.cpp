/*
 * Parses one parenthesised expression into a tree of nodes by recursive descent, in a single pass
 * over the text. Document skips leading space, has Node read the root and insists that nothing but
 * space follows. Node dispatches on the first character to String, Word or its own list loop,
 * calling itself for each item. All of them share pos_ and line_, which must advance together for
 * messages to name the right line. Failures travel up as false, with the message kept in problem_.
 */
#include "interop/sexpr_reader.h"

#include <cctype>

namespace quorvane::interop {

namespace {

// Serves for one parse, as the position and the node count are never reset. It keeps a view of the
// text and a reference to the name, so both must outlive it.
class Reader {
public:
    Reader(std::string_view text, const std::string& name, const SexprLimits& limits)
        : text_(text)
        , name_(name)
        , limits_(limits)
    { }

    Result<SexprNode> Document()
    {
        SkipSpace();
        if (pos_ == text_.size())
            return Refuse("the file holds no expression");
        SexprNode root;
        if (!Node(root, 0))
            return Problem { problem_ };
        SkipSpace();
        if (pos_ != text_.size())
            return Refuse("text after the closing ')' of the expression begun on line "
                + std::to_string(root.line));
        return root;
    }

private:
    Problem Refuse(const std::string& reason)
    {
        return Problem { name_ + ":" + std::to_string(line_) + ": " + reason + "." };
    }

    // Formats the message at once, while line_ still points at the trouble, and returns false so
    // that callers can return its result directly.
    bool Fail(const std::string& reason)
    {
        problem_ = Refuse(reason).message;
        return false;
    }

    void SkipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
    }

    // One node at pos_ (not at a space), nested `depth` lists deep.
    bool Node(SexprNode& node, int depth)
    {
        // Lists and atoms both count, over the whole text: "(a b)" uses three.
        if (++nodes_ > limits_.nodes)
            return Fail("more than " + std::to_string(limits_.nodes) + " items");
        node.line = line_;
        const char c = text_[pos_];
        if (c == ')')
            return Fail("a ')' with no '(' before it");
        if (c == '"')
            return String(node);
        if (c != '(')
            return Word(node);
        // The root has depth 0, so a limit of 64 allows 64 lists inside one another and refuses
        // the 65th.
        if (depth >= limits_.depth)
            return Fail("lists nested more than " + std::to_string(limits_.depth) + " deep");
        node.isList = true;
        const int opened = line_;
        ++pos_;
        for (;;) {
            SkipSpace();
            if (pos_ == text_.size()) {
                line_ = opened;
                return Fail("the '(' here is never closed");
            }
            if (text_[pos_] == ')') {
                ++pos_;
                return true;
            }
            // The item is built in place. The reference stays good during the call, which adds
            // only to the child's own items, not to this list.
            node.items.emplace_back();
            if (!Node(node.items.back(), depth + 1))
                return false;
        }
    }

    // Never yields an empty atom: Node has already ruled out a parenthesis or a quote as the first
    // character, and its callers have skipped the space.
    bool Word(SexprNode& node)
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')')
                break;
            if (c == '"')
                return Fail("a '\"' inside the word \""
                    + std::string(text_.substr(start, pos_ - start)) + "\"");
            ++pos_;
        }
        node.atom = std::string(text_.substr(start, pos_ - start));
        return true;
    }

    bool String(SexprNode& node)
    {
        const int opened = line_;
        node.quoted = true;
        ++pos_;
        for (;;) {
            if (pos_ == text_.size()) {
                line_ = opened;
                return Fail("the string begun here is never closed");
            }
            char c = text_[pos_++];
            if (c == '"')
                return true;
            // Strings may span lines, so their newlines are counted here and, after a backslash,
            // in the switch below.
            if (c == '\n')
                ++line_;
            if (c == '\\') {
                if (pos_ == text_.size())
                    continue; // reported as unclosed above
                // Taking the escaped character here keeps it from the test for a closing quote:
                // a\"b inside a string gives a"b.
                c = text_[pos_++];
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case '\n':
                    ++line_;
                    break;
                default:
                    break; // \" \\ and any other character stand for themselves
                }
            }
            node.atom += c;
        }
    }

    std::string_view text_;
    const std::string& name_;
    SexprLimits limits_;
    std::size_t pos_ = 0;
    int line_ = 1;
    std::size_t nodes_ = 0;
    std::string problem_;
};

} // namespace

// Gives a reference into the node, valid while its first item lives, or to a shared empty string
// when there is no head. A quoted head counts like a bare one.
const std::string& SexprNode::Head() const
{
    static const std::string none;
    return isList && !items.empty() && !items.front().isList ? items.front().atom : none;
}

const SexprNode* SexprNode::Child(std::string_view head) const
{
    // Starts at 1 because item 0 is the head itself. Only direct items are searched, and the first
    // of several matches wins.
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i].Head() == head)
            return &items[i];
    return nullptr;
}

Result<SexprNode> ParseSexpr(
    std::string_view text, const std::string& name, const SexprLimits& limits)
{
    return Reader(text, name, limits).Document();
}

} // namespace quorvane::interop
