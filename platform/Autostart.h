// The notifier's start with the session: its autostart entry (freedesktop Desktop Application
// Autostart), the package's in $XDG_CONFIG_DIRS/autostart and the user's own in
// $XDG_CONFIG_HOME/autostart, which overrides it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The file name of the notifier's autostart entry, the same for the package's, setup's and the
// user's override.
inline constexpr std::string_view NotifierAutostartName = "org.fernware.knot-notify.desktop";

// The notifier's autostart entry setup writes into the user's autostart directory.
inline constexpr std::string_view SetupNotifierAutostartName = "fernware-knot-reminders.desktop";

// $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset or empty).
std::string UserAutostartDirectory();

// The text of a notifier autostart entry that runs exec (a command line, already quoted as
// desktop entries quote) with --notify.
std::string NotifierAutostartEntry(std::string_view exec);

// A program path quoted for an Exec key: as it is when it holds only safe characters, else in
// double quotes with '"', '`', '$' and '\' escaped.
std::string QuoteExecArgument(std::string_view path);

// Whether the notifier starts with the session: the user's entries (setup's, and the override of
// the package's) decide when there is one (setup's first),
// else the first of $XDG_CONFIG_DIRS (/etc/xdg) that has one; an entry starts it unless it says
// Hidden=true or X-GNOME-Autostart-enabled=false. No entry anywhere: false.
bool NotifierStartsWithSession();

// Turns the notifier's start with the session on or off for this user: each of the user's entries
// (when there is one) gets Hidden and X-GNOME-Autostart-enabled set, its other lines kept; without
// one, an override is written where it is needed: a copy of the package's entry so set, or (on,
// with no entry anywhere) a new entry running program. The entry is replaced whole, beside and
// renamed in. False when it could not be written.
bool SetNotifierStartsWithSession(bool on, std::string_view program);

}  // namespace platform
