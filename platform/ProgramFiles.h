// Where the program's own files live: the supplied files beside it or in the package's share
// directory, and the tables, kept in the user's data directory when the program's are not writable.
#pragma once

#include <string>

namespace platform {

// The directory of the files the program comes with (the tables it starts from, its sounds,
// its help file), ending with "/". For a program installed as <prefix>/bin/NAME beside an
// existing <prefix>/share/knot/ (the Debian package's tree, wherever it is unpacked) that
// share directory; otherwise the executable's own directory.
std::string SuppliedFilesDirectory(const std::string& executableDirectory);
std::string SuppliedFilesDirectory();

// The user's directory for knot's tables: $XDG_DATA_HOME/knot/ (an absolute XDG_DATA_HOME
// only), else ~/.local/share/knot/; ending with "/".
std::string UserTablesDirectory();

// The directory the program keeps its tables in, ending with "/": the executable's directory
// when the supplied files are there and it is writable (a build run where it was built, a
// setup installation); otherwise UserTablesDirectory(), made when missing and given a copy of
// every supplied table (.DBF and .DBT files) it does not hold yet. When that directory can not
// be made, the supplied files' directory (the program then reports the tables it can not write
// as it would anywhere). Empty, with nothing made, when the executable's directory is not known
// (empty: /proc/self/exe could not be read).
std::string TablesDirectory(const std::string& executableDirectory);
std::string TablesDirectory();

// Copies every .DBF and .DBT file of from into to that to does not hold under any letter case;
// a file that is there is never replaced, and a copy appears whole or not at all. Returns how
// many files were copied; -1 when one could not be copied.
int SeedTables(const std::string& from, const std::string& to);

}  // namespace platform
