// libical as knot uses it: its settings for this process, and ownership of its objects.
#include "exchange/IcalLibrary.h"

namespace knot {

void PrepareIcalLibrary() { icalerror_set_errors_are_fatal(0); }

}  // namespace knot
