// The key events the scenario tests type: the editor's own names of the BIOS
// pairs (platform/keys.h), as test::keys.
#pragma once

#include "platform/keys.h"

namespace tdx::test {
namespace keys = tdx::keys;
}  // namespace tdx::test
