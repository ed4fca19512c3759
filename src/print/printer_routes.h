// Where LPT1, LPT2, COM1 and COM2 lead on this host: the defaults (the print
// spooler, /dev/lp1, /dev/ttyS0 and /dev/ttyS1 at 9600 baud, no parity, 8 data
// bits, 1 stop bit) and the lines of TANDRIX.PRN in the support directory that
// replace them ("LPT1=|lp -d office", "LPT2=/dev/usb/lp0",
// "COM1=/dev/ttyUSB0 9600,N,8,1").
#pragma once

#include <array>
#include <string_view>

#include "platform/printer_port.h"

namespace tdx {

constexpr const char* PRINTER_FILE_NAME = "TANDRIX.PRN";

using PrinterRoutes = std::array<PrinterRoute, 4>;  // LPT1, LPT2, COM1, COM2

PrinterRoutes default_printer_routes();
// "9600,N,8,1": speed, parity, data bits, stop bits. False (nothing changed)
// when it is not of that shape.
bool parse_serial_params(std::string_view text, SerialParams& out);
// Applies the lines of a TANDRIX.PRN text. A line names a port, "=", then
// "|" and a program with its words (no shell: the words are split at blanks),
// or a path, for a COM port optionally followed by its line parameters.
// Blank lines, lines beginning with "#" and lines of no known port are passed over.
void apply_printer_file(PrinterRoutes& routes, std::string_view text);

}  // namespace tdx
