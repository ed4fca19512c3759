// The printing subsystem's state: the run of the page loop in progress.
#pragma once

#include <string>

#include "print/page_loop.h"

namespace tdx {

struct PrintState {
    PrintRun run;
    std::string line_buffer;  // the line being output (kept across a printer's question)
    std::uint8_t last_received = 0;  // serial: the last byte the printer sent
    bool pause_pending = false;      // a key came while waiting for the printer: pause after the line
    std::uint32_t page_number_tick = 0;  // the clock tick the page number was last sent in
};

}  // namespace tdx
