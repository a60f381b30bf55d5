/*
 * Takes a base directory from the environment and makes each level of the path below it before
 * handing out the file's name; the file itself is not created.
 */
#include "history_location.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace {

// mkdir -p, each missing directory private to the user.
bool MakeDirectories(const std::string& path) {
    // For "/a/b" the prefixes are "/a" and "/a/b": starting at 1 skips the root slash, and at npos
    // substr takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

std::string HistoryFilePath() {
    std::string base;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return "";
        base = std::string(home) + "/.local/state";
    }
    std::string directory = base + "/fennimarch";
    if (!MakeDirectories(directory)) return "";
    return directory + "/history";
}
