/*
 * Builds the About dialog and finds a read-me file for its link. The dialog procedure sets the
 * caption and text from the UI strings when it starts, and ends the dialog on OK or Cancel. The
 * link button hands the read-me address to aboutOpenSlot, which by default passes it to the
 * desktop opener. The address is the first readable file from a fixed list of candidates: the
 * installed documentation folder, the folders of the two place settings, the user data folder, and
 * finally the source tree of a build tree. If none is found the address is empty, and the opener
 * then does nothing.
 */
#include "settings/about_box.h"

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "settings/data_files.h"
#include "settings/settings_store.h"
#include "settings/ui_text.h"

extern char** environ;

// A function pointer, so the link's action can be replaced; it starts as the desktop opener.
void (*aboutOpenSlot)(const std::string& address) = AboutOpenWithDesktop;

namespace {

// The links show what they open: the read-me's file name and the address.
const DialogControl kControls[] = {
    {kIdAboutText, kControlLabel, "", 0, 0, 1, 1, kControlCentered | kControlWrap | kControlFill},
    {kIdAboutWebLink, kControlButton, "readme.txt", 1, 0, 1, 1, kControlLink},
    {kIdAboutMailLink, kControlButton, "", 2, 0, 1, 1, kControlLink | kControlHidden},
    {IDOK, kControlButton, "OK", 3, 0, 1, 1, kControlDefault},
};

const DialogTemplate kTemplate = {102, "About", kControls,
                                  static_cast<int>(sizeof kControls / sizeof kControls[0])};

bool IsFile(const std::string& path) {
    // An empty path counts as missing, so a candidate that came out as "" is passed over.
    return !path.empty() && access(path.c_str(), R_OK) == 0;
}

std::string FolderOfSetting(const char* name) {
    char path[kSettingsCityPathSize + 1] = {};
    if (!SettingsReadValue(kSettingsSubkey, name, path, kSettingsCityPathSize)) {
        return "";
    }
    std::string p = path;
    size_t slash = p.rfind('/');
    // Keeps the trailing slash, so "/a/b/c" gives "/a/b/"; a value with no slash gives "".
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

std::string Parent(const std::string& path) {
    size_t slash = path.rfind('/');
    // The root also gives "": "/a" yields "" rather than "/", and that ends the upward search in
    // BuildTreeReadme.
    return slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
}

// The source tree's read-me for a program run from its build tree: the
// nearest folder above the program that holds a CMakeCache.txt is the
// build tree, and the cache names the source tree.
std::string BuildTreeReadme() {
    char program[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
    if (n <= 0) {
        return "";
    }
    program[n] = 0;
    const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    for (std::string folder = Parent(program); !folder.empty(); folder = Parent(folder)) {
        std::ifstream cache(folder + "/CMakeCache.txt");
        if (!cache) {
            continue;
        }
        for (std::string line; std::getline(cache, line);) {
            if (line.compare(0, key.size(), key) == 0) {
                return line.substr(key.size()) + "/README.md";
            }
        }
        // Only the nearest folder with a cache is read; if that cache names no source tree, the
        // search stops there.
        return "";
    }
    return "";
}

// The installed documentation folder beside the system data folder.
std::string DocumentationFolder() {
    std::string data = DataSystemFolder();  // <prefix>/share/nocturo
    return Parent(data) + "/doc/nocturo/";
}

}  // namespace

const DialogTemplate* AboutBoxTemplate() {
    return &kTemplate;
}

std::string AboutReadmeAddress() {
    std::vector<std::string> candidates;
    for (const char* name : {"README.md", "readme.txt"}) {
        candidates.push_back(DocumentationFolder() + name);
    }
    for (const char* setting : {kSettingPlaces00, kSettingPlaces01}) {
        std::string folder = FolderOfSetting(setting);
        if (!folder.empty()) {
            candidates.push_back(folder + "readme.txt");
        }
    }
    std::string user = DataUserFolder();
    if (!user.empty()) {
        candidates.push_back(user + "/readme.txt");
    }
    // This is the last resort; an empty result is skipped by IsFile.
    candidates.push_back(BuildTreeReadme());
    for (const std::string& path : candidates) {
        if (IsFile(path)) {
            return "file://" + path;
        }
    }
    return "";
}

void AboutOpenWithDesktop(const std::string& address) {
    if (address.empty()) {
        return;
    }
    // The opener runs in a grandchild, so nothing is left to reap and the
    // box never waits for a browser.
    pid_t child = fork();
    if (child == 0) {
        char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(address.c_str()), nullptr};
        pid_t opener = 0;
        int failed = posix_spawnp(&opener, "xdg-open", nullptr, nullptr, argv, environ);
        // The child exits as soon as it has started the opener, so the parent waits only briefly.
        // The opener is left without a parent in this process, so nothing here has to reap it.
        _exit(failed ? 1 : 0);
    }
    if (child > 0) {
        int status = 0;
        // Reaps the short-lived child; if fork failed with a negative result, there is nothing to
        // wait for.
        waitpid(child, &status, 0);
    }
}

INT_PTR AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetWindowTextA(dialog, UiTextGet(kTextAboutCaption));
        SetDlgItemTextA(dialog, kIdAboutText, UiTextGet(kTextAboutText));
        return 1;
    }
    if (message != WM_COMMAND) {
        return 0;
    }
    switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            // Cancel ends the dialog the same way as OK, returning the id that closed it.
            EndDialog(dialog, LOWORD(wParam));
            return 1;
        case kIdAboutWebLink:
            aboutOpenSlot(AboutReadmeAddress());
            // Returns 0, and the dialog stays open after the link is followed.
            return 0;
        default:
            return 0;
    }
}

INT_PTR AboutBoxRun(HWND owner) {
    return DialogBoxParamA(&kTemplate, owner, AboutBoxProc, 0);
}
