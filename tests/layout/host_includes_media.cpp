// The frame-server core reaching up into media.
#include "media/writer.h"
