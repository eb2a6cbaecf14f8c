// The name of the local time zone, as the zone database names it.
#pragma once

#include <string>
#include <string_view>

namespace knot {

// The zone database name of the local time zone ("Europe/Berlin", "UTC"): from TZ (a leading
// ":" dropped, a path under a "zoneinfo/" directory cut to the name below it), else from
// /etc/timezone, else from the target of the /etc/localtime link. Empty when none of them
// names a zone; a TZ of the POSIX form ("CET-1CEST") is returned as it is.
std::string LocalZoneName();

// Whether a zone name stands for Coordinated Universal Time.
bool IsUniversalZone(std::string_view name);

}  // namespace knot
