// TANDRIX.PRN: which destination each port gets.
#include <gtest/gtest.h>

#include "print/printer_routes.h"

namespace tdx {
namespace {

TEST(PrinterRoutes, TheDefaultsAreTheSpoolerTheParallelDeviceAndTwoSerialPorts) {
    const PrinterRoutes r = default_printer_routes();
    EXPECT_EQ(r[0].type, PrinterRoute::Type::Spooler);
    // Each inner list is one program followed by its arguments; here there are two programs
    // without arguments.
    EXPECT_EQ(r[0].programs, (std::vector<std::vector<std::string>>{{"lp"}, {"lpr"}}));
    EXPECT_EQ(r[1].path, "/dev/lp1");
    EXPECT_EQ(r[2].path, "/dev/ttyS0");
    EXPECT_EQ(r[3].path, "/dev/ttyS1");
    EXPECT_EQ(r[3].serial, (SerialParams{9600, 'N', 8, 1}));
}

// Port names match in either case, blanks around the equals sign and a CR at the line end are
// dropped, and the ports may come in any order. A line that cannot be used changes nothing, so the
// closing LPT1 line leaves the earlier lp command in place.
TEST(PrinterRoutes, LinesOfTheFileReplaceTheirPortOnly) {
    PrinterRoutes r = default_printer_routes();
    apply_printer_file(r,
                       "# office printers\r\n"
                       "lpt1 = |lp -d office\r\n"
                       "LPT2=/dev/usb/lp0\n"
                       "COM2=/dev/ttyUSB0 19200,o,7,2\n"
                       "COM1=/dev/my serial port\n"  // a path with blanks, no parameters
                       "LPT3=/dev/other\n"           // no such port
                       "garbage\n"
                       "LPT1=|\n");                  // no program: passed over
    EXPECT_EQ(r[0].programs, (std::vector<std::vector<std::string>>{{"lp", "-d", "office"}}));
    EXPECT_EQ(r[1].type, PrinterRoute::Type::Device);
    EXPECT_EQ(r[1].path, "/dev/usb/lp0");
    EXPECT_EQ(r[2].type, PrinterRoute::Type::Serial);
    EXPECT_EQ(r[2].path, "/dev/my serial port");
    // The last word of the path is not a set of parameters, so it stays in the path and the
    // defaults apply.
    EXPECT_EQ(r[2].serial, SerialParams{});
    EXPECT_EQ(r[3].path, "/dev/ttyUSB0");
    // The parity letter is stored as a capital, though the file has a small o.
    EXPECT_EQ(r[3].serial, (SerialParams{19200, 'O', 7, 2}));
}

TEST(PrinterRoutes, SerialParametersOfAnotherShapeAreRefused) {
    SerialParams p;
    for (const char* bad : {"9600,N,8", "9600,X,8,1", "9600,N,6,1", "9600,N,8,3", "fast,N,8,1", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_serial_params(bad, p));
    }
    // All the strings share one p, so a value stored from a refused string, such as parity X,
    // would show here.
    EXPECT_EQ(p, SerialParams{});
}

}  // namespace
}  // namespace tdx
