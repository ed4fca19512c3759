// The configuration image: the bytes of TANDRIX.CFG held from start-up to exit.
#pragma once

#include <cstdint>
#include <vector>

namespace tdx {

struct ConfigState {
    // The image's bytes; the first byte 0x1A marks it empty. `capacity` is the
    // room it has: the file's size when one was read, else 160 bytes.
    std::vector<std::uint8_t> config_image{0x1A};
    std::size_t capacity = 160;
    bool margins_from_file = false;
};

}  // namespace tdx
