// Parsing of the group manager's command texts and quoting of their arguments.
#include "setup/GroupCommand.h"

#include "platform/Text.h"

#include <optional>

namespace setup {
namespace {

// Turns a command text into checked commands in two layers: Reader walks the text once with a
// single cursor and judges its form, and Recognise judges each bracketed command against the
// Shapes table. A fault of form anywhere makes ParseGroupCommands return an empty list, while a
// command that Recognise turns down is merely left out. The quoting functions at the end go the
// other way and have to match what Reader accepts. CanQuoteGroupArgument must be asked first,
// because QuoteGroupArgument does not check its text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The cast keeps bytes from 0x80 up, as in UTF-8 text, from turning negative where char is signed
// and so passing for control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

struct Shape {
    std::string_view name;
    GroupVerb verb;
    // Both bounds are inclusive. Recognise reads args[0] for every verb and args[1] for ShowGroup,
    // so no minimum may drop below 1, nor ShowGroup's below 2.
    std::size_t minArgs, maxArgs;
};

constexpr Shape Shapes[] = {
    {"CreateGroup", GroupVerb::CreateGroup, 1, 2},
    {"ShowGroup", GroupVerb::ShowGroup, 2, 2},
    {"AddItem", GroupVerb::AddItem, 1, 3},
    {"DeleteItem", GroupVerb::DeleteItem, 1, 1},
    {"DeleteGroup", GroupVerb::DeleteGroup, 1, 1},
};

// A well-formed command is checked against the known verbs; nullopt drops it.
std::optional<GroupCommand> Recognise(std::string_view name, std::vector<std::string> args) {
    for (const Shape& shape : Shapes) {
        if (!platform::SameNoCase(name, shape.name)) continue;
        if (args.size() < shape.minArgs || args.size() > shape.maxArgs) return std::nullopt;
        // Only the first argument must hold something; an AddItem with an empty title before its
        // icon file passes.
        if (args[0].empty()) return std::nullopt;
        if (shape.verb == GroupVerb::ShowGroup) {
            const std::string& show = args[1];
            // One or two digits: "7" and "10" pass, "100" and "-1" drop the command.
            if (show.empty() || show.size() > 2) return std::nullopt;
            for (char c : show)
                if (c < '0' || c > '9') return std::nullopt;
        }
        return GroupCommand{shape.verb, std::move(args)};
    }
    return std::nullopt;
}

// Reads the text from `at` on; false when it is malformed.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // On false, out may already hold the commands read before the fault; the caller has to throw
    // them away.
    bool ParseAll(std::vector<GroupCommand>& out) {
        // This pass covers quoted arguments too, which parseArgs copies without looking at their
        // characters. It also keeps NUL out, so the '\0' from peek can only mean the end.
        for (char c : text_)
            if (IsControl(c) && !IsBlank(c)) return false;
        skipBlanks();
        if (atEnd()) return false;
        while (!atEnd()) {
            if (!parseOne(out)) return false;
            skipBlanks();
        }
        return true;
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[at_]; }
    void skipBlanks() {
        while (!atEnd() && IsBlank(text_[at_])) ++at_;
    }

    bool parseOne(std::vector<GroupCommand>& out) {
        if (peek() != '[') return false;
        ++at_;
        skipBlanks();
        const std::size_t start = at_;
        while (!atEnd() && ((peek() >= 'A' && peek() <= 'Z') || (peek() >= 'a' && peek() <= 'z'))) ++at_;
        const std::string_view name = text_.substr(start, at_ - start);
        if (name.empty()) return false;
        skipBlanks();
        std::vector<std::string> args;
        if (peek() == '(') {
            ++at_;
            if (!parseArgs(args)) return false;
        }
        skipBlanks();
        if (peek() != ']') return false;
        ++at_;
        // A command that is turned down still counts as read, so the ones after it are kept.
        if (auto command = Recognise(name, std::move(args))) out.push_back(std::move(*command));
        return true;
    }

    // After "(": arguments up to and including ")".
    bool parseArgs(std::vector<std::string>& args) {
        skipBlanks();
        // "()" gives no arguments, whereas "(,)" gives two empty ones through the loop below.
        if (peek() == ')') {
            ++at_;
            return true;
        }
        for (;;) {
            skipBlanks();
            std::string arg;
            if (peek() == '"') {
                const std::size_t close = text_.find('"', at_ + 1);
                if (close == std::string_view::npos) return false;
                arg = text_.substr(at_ + 1, close - at_ - 1);
                at_ = close + 1;
                skipBlanks();
            } else {
                const std::size_t start = at_;
                // Stopping at a quote or bracket makes a"b malformed, since only ',' or ')' may
                // follow an argument.
                while (!atEnd() && peek() != ',' && peek() != ')' && peek() != '"' && peek() != '(' &&
                       peek() != '[' && peek() != ']')
                    ++at_;
                arg = platform::TrimView(text_.substr(start, at_ - start), " \t", " \t");
            }
            args.push_back(std::move(arg));
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() == ')') {
                ++at_;
                return true;
            }
            return false;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::vector<GroupCommand> ParseGroupCommands(std::string_view text) {
    std::vector<GroupCommand> commands;
    if (!Reader(text).ParseAll(commands)) return {};
    return commands;
}

bool CanQuoteGroupArgument(std::string_view arg) {
    for (char c : arg)
        if (c == '"' || IsControl(c)) return false;
    return true;
}

std::string QuoteGroupArgument(std::string_view arg) {
    // parseArgs trims unquoted arguments, so blanks at the ends survive only inside quotes.
    bool quote = !arg.empty() && (IsBlank(arg.front()) || IsBlank(arg.back()));
    for (char c : arg)
        if (c == ',' || c == '(' || c == ')' || c == '[' || c == ']') quote = true;
    return quote ? "\"" + std::string(arg) + "\"" : std::string(arg);
}

}  // namespace setup
