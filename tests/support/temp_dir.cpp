/*
 * Gives a test a directory of its own under the system's temporary folder, deletes it at the end,
 * and reads and writes whole files byte for byte.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tdx::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tandrix-test-XXXXXX").string();
    // mkdtemp replaces the six X's in the buffer itself, so templ holds the real name only after
    // this call.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything writable again so that read-only fixtures can be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // An empty or absent file inserts nothing and sets ss's failbit, but str() still gives an
    // empty string.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace tdx::test
