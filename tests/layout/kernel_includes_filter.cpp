// A kernel reaching up into the filter: the build must not find the header.
#include "filter/telemetry_overlay.h"
