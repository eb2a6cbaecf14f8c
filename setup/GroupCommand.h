// The command texts setup sends to its program-group manager: parsing them, and quoting arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The commands the group manager carries out; names are matched without regard to case.
enum class GroupVerb {
    CreateGroup,  // (group name [, group file])    makes the group (if needed) and the current group
    ShowGroup,    // (group name, show command)     makes an existing group the current group
    AddItem,      // (command line [, title [, icon file]])   adds an item to the current group
    DeleteItem,   // (title)                        deletes an item of the current group
    DeleteGroup,  // (group name)                   deletes a group with its items
};

struct GroupCommand {
    GroupVerb verb;
    std::vector<std::string> args;  // trimmed of surrounding blanks; quotes removed
};

// Parses a command text: one or more "[Verb(arg, arg, ...)]" with optional blanks between and
// around the parts. An argument is either a run of characters other than ',' ')' '"' or a text
// in double quotes, taken as it is. A text that does not follow this form in full gives no
// commands at all; a well-formed command with an unknown verb, a wrong number of arguments, an
// empty required argument or a non-numeric show command is dropped while the others are kept.
// Control characters make a text malformed.
std::vector<GroupCommand> ParseGroupCommands(std::string_view text);

// An argument as a command text carries it: in double quotes when it holds ',', '(', ')', '[',
// ']' or blanks at either end, as it is otherwise. Texts that hold '"' or control characters
// cannot be carried; false for them.
bool CanQuoteGroupArgument(std::string_view arg);
std::string QuoteGroupArgument(std::string_view arg);

}  // namespace setup
