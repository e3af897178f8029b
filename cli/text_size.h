// The default height of the module's text, from the height of the picture it
// draws on: 128 (16-pixel text) up to 720 lines, then in proportion, so that
// labels keep their share of the picture at 1080p and 4K. A panel's canvas is
// such a picture too.
#pragma once

namespace cli {

// In text units (1/8 pixel); `picture_height` in lines.
int default_text_size(int picture_height);

}  // namespace cli
