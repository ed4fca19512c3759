// The geometry of View Layout's page frames on the 640 x 200 graphics screen.
#pragma once

#include "config/settings.h"

namespace tdx {

struct LayoutGeometry {
    int scale = 2;              // 2 when page_length is below 86, else 1
    int frame_width = 0;        // page_width x scale + 1
    int frames_per_screen = 0;  // 639 / frame_width
    int frame_top = 0;          // (205 - page_length x scale) / 2, rounded down (may be negative)
};
LayoutGeometry layout_geometry(const Settings& s);

}  // namespace tdx
