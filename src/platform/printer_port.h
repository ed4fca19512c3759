// Printer destinations of the host: the print spooler (a program started
// directly, with no shell, that reads the job on its standard input), a
// parallel printer device with its status, a serial port set up with termios,
// or a file or device named at print time. One destination is open at a time.
// Every call answers at once (no write blocks), so that the print loop keeps
// reading the keyboard and every wait ends on a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tdx {

// Status bits as the PC printer service reports them.
namespace printer_status {
constexpr std::uint8_t TIME_OUT = 0x01;
constexpr std::uint8_t IO_ERROR = 0x08;
constexpr std::uint8_t SELECTED = 0x10;
constexpr std::uint8_t OUT_OF_PAPER = 0x20;
constexpr std::uint8_t MASK = 0x39;      // the bits that decide readiness
constexpr std::uint8_t READY = SELECTED; // the masked status of a printer that takes a byte
}  // namespace printer_status

struct SerialParams {
    int baud = 9600;
    char parity = 'N';  // 'N' none, 'O' odd, 'E' even
    int data_bits = 8;  // 7 or 8
    int stop_bits = 1;  // 1 or 2
    bool operator==(const SerialParams&) const = default;
};

struct PrinterRoute {
    enum class Type : std::uint8_t { Spooler, Device, Serial };
    Type type = Type::Device;
    // Spooler: the programs to try in turn (each its words), the first that
    // can be started takes the job.
    std::vector<std::vector<std::string>> programs;
    std::string path;     // Device, Serial
    SerialParams serial;  // Serial
    bool operator==(const PrinterRoute&) const = default;
};

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Opens the destination: 0, or the errno that kept it from opening (it
    // then reads as not ready). A destination already open is closed first.
    virtual int open(const PrinterRoute& route) = 0;
    virtual bool is_open() const = 0;
    // The status bits: READY when a byte can go now. A destination that is not
    // open (or could not be) is tried again here.
    virtual std::uint8_t status() = 0;
    // Writes what the destination takes now: `written` may be short (even 0)
    // when it is busy. 0, or the errno of a failure.
    virtual int write(const std::uint8_t* data, std::size_t size, std::size_t& written) = 0;
    // Bytes the printer sent back (a serial printer's XON and XOFF), without waiting.
    virtual int read(std::uint8_t* buffer, std::size_t size, std::size_t& got) = 0;
    // Ends the output. For a spooler the job is complete once `finished` says
    // so; for a device at once.
    virtual int close() = 0;
    // Whether the spooler has ended, and its result (0 for success, else the
    // exit status or 128 + the signal). True at once for other destinations.
    virtual bool finished(int& result) = 0;
    // Stops a spooler that is still running (the user gave up waiting).
    virtual void abandon() = 0;
};

// The host's destinations, on Linux.
class HostPrinterPort final : public PrinterPort {
public:
    ~HostPrinterPort() override;
    int open(const PrinterRoute& route) override;
    bool is_open() const override { return fd_ >= 0; }
    std::uint8_t status() override;
    int write(const std::uint8_t* data, std::size_t size, std::size_t& written) override;
    int read(std::uint8_t* buffer, std::size_t size, std::size_t& got) override;
    int close() override;
    bool finished(int& result) override;
    void abandon() override;

private:
    int open_now();
    PrinterRoute route_;
    bool have_route_ = false;
    int fd_ = -1;
    int child_ = -1;  // the spooler's process id
    int child_result_ = 0;
    bool child_done_ = true;
    bool saved_termios_valid_ = false;
    std::vector<std::uint8_t> saved_termios_;
};

// The headless stand-in: every byte that reaches a destination is captured
// under the destination's name ("|lp" for a spooler's first program, else
// the path), and failures are scripted.
class CapturePrinterPort final : public PrinterPort {
public:
    int open(const PrinterRoute& route) override;
    bool is_open() const override { return open_; }
    std::uint8_t status() override;
    int write(const std::uint8_t* data, std::size_t size, std::size_t& written) override;
    int read(std::uint8_t* buffer, std::size_t size, std::size_t& got) override;
    int close() override;
    bool finished(int& result) override;
    void abandon() override { abandoned = true; }

    // ---- script ------------------------------------------------------------
    int open_error = 0;                 // opens fail with this errno while it is set
    std::vector<std::uint8_t> statuses; // statuses returned in turn before READY
    int busy_writes = 0;                // the next writes take nothing
    int busy_after_writes = -1;         // after this many accepted writes every write is busy
    int write_error = 0;                // writes fail with this errno while it is set
    std::string incoming;               // bytes the printer sends back, read in turn
    int spooler_result = 0;             // what a spooler's end reports
    int spooler_polls = 0;              // polls of `finished` before it is done
    // ---- what happened -----------------------------------------------------
    std::map<std::string, std::string> received;  // bytes by destination name
    std::vector<PrinterRoute> opened;             // every route opened
    int closes = 0;
    bool abandoned = false;
    std::string current;  // name of the open destination

private:
    bool open_ = false;
    PrinterRoute route_;
};

// The name a capture files a route's bytes under.
std::string route_name(const PrinterRoute& route);

}  // namespace tdx
