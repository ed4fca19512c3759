// The terminal platform: the product's platform over a Linux terminal.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace tdx {

// Creates the terminal platform on standard input and output; nullptr (with a
// one-line reason in `error`) when they are not a terminal or raw mode fails.
std::unique_ptr<Platform> make_terminal_platform(std::string& error);

}  // namespace tdx
