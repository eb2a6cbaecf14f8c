// The X-KNOT-* properties that carry an event's columns through a calendar, named once for the
// export that writes them and the import that reads them.
#pragma once

namespace knot::knotprop {

inline constexpr const char* Name = "X-KNOT-NAME";
inline constexpr const char* Event = "X-KNOT-EVENT";
inline constexpr const char* Addresses[] = {"X-KNOT-ADDRESS1", "X-KNOT-ADDRESS2", "X-KNOT-ADDRESS3"};
inline constexpr const char* Phone = "X-KNOT-PHONE";
inline constexpr const char* StartYear = "X-KNOT-STARTYR";

}  // namespace knot::knotprop
