/*
 * Works out where the installer puts things for the current user from the environment, falling
 * back to the home folder, and turns a typed folder into an absolute installation folder ending in
 * '/'. XDG_DATA_HOME and XDG_CONFIG_HOME count only when absolute, and the home folder comes from
 * $HOME or else the password database.
 */
#include "installer/setup_places.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/settings_store.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    // A working directory that getcwd cannot return in 4096 bytes, or cannot return at all,
    // becomes "/".
    if (getcwd(buffer.data(), buffer.size()) == nullptr) {
        return "/";
    }
    return buffer.data();
}

}  // namespace

std::string SetupHomeFolder() {
    std::string home = Environment("HOME");
    // When no home is found the result is "", so SetupProgramFolder gives "/.local/bin".
    if (!home.empty()) {
        return home;
    }
    const passwd* entry = getpwuid(getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

std::string SetupDataHome() {
    // The base directory rules: a relative value is to be ignored.
    std::string data = Environment("XDG_DATA_HOME");
    if (!data.empty() && data[0] == '/') {
        return data;
    }
    return SetupHomeFolder() + "/.local/share";
}

std::string SetupDefaultFolder() {
    return SetupDataHome() + "/Nocturo 3D";
}

std::string SetupProgramFolder() {
    return SetupHomeFolder() + "/.local/bin";
}

std::string SetupUserUnitFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        config != nullptr && config[0] == '/' ? config : SetupHomeFolder() + "/.config";
    return base + "/systemd/user";
}

SetupFolderCheck SetupNormalizeFolder(const std::string& typed, std::string* folder) {
    const size_t first = typed.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return kSetupFolderIsEmpty;
    }
    const size_t last = typed.find_last_not_of(" \t\r\n");
    std::string path = typed.substr(first, last - first + 1);
    // Only "~" and "~/..." are expanded: with HOME=/home/u, " ~/Moon " becomes /home/u/Moon/,
    // while "~bob/x" counts as relative and lands under the current directory.
    if (path == "~") {
        path = SetupHomeFolder();
    } else if (path.rfind("~/", 0) == 0) {
        path = SetupHomeFolder() + path.substr(1);
    } else if (path[0] != '/') {
        path = CurrentDirectory() + "/" + path;
    }
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    // The saver reads each picture path into a buffer of fixed size; a path
    // that does not fit would leave it without its picture.
    const SettingsValueInfo* texture = SettingsFindValue(kSettingTextures00);
    const std::string largest = path + "moon_2048x1024.bmp";
    // The +1 is the string's terminating zero, which must fit in readerSize too; the longest
    // picture name is the one checked.
    if (texture != nullptr && largest.size() + 1 > texture->readerSize) {
        return kSetupFolderLong;
    }
    *folder = path;
    return kSetupFolderOk;
}
