// compose/ lays drawings over pictures; it knows nothing of FFmpeg or files.
#include "media/writer.h"
