// A kernel reaching the host's types through TextOverlay's header.
#include "text/text_overlay.h"
