// The real program as the end-to-end tests start it in a tmux session.
#pragma once

#include <string>

namespace tdx::test {

inline const std::string BINARY = TANDRIX_BINARY;

// The editor in a session of its own, with its support files in the session's
// folder (never the user's own) and its exit code recorded after it.
inline std::string editor_command(const std::string& args) {
    return "mkdir -p support; HOME=\"$PWD\" '" + BINARY + "' -p support " + args + "; echo EDITOR-EXIT=$?";
}

}  // namespace tdx::test
