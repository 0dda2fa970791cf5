#include "installer/setup_uninstall.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "installer/desktop_handover.h"
#include "installer/setup_manifest.h"
#include "installer/setup_places.h"
#include "installer/setup_steps.h"
#include "installer/xscreensaver_choice.h"
#include "platform/regular_file.h"

namespace {

// The largest installed file read back to check it (the saver, a few MB,
// and ~/.xscreensaver are far below).
constexpr size_t kMaxCheckedBytes = 256u << 20;

bool ReadBytes(const std::string& path, std::string* bytes) {
    return ReadWholeFile(path.c_str(), kMaxCheckedBytes, bytes, false).outcome == kFileOk;
}

bool Below(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('/'));
}

// The folders the installer writes into: the installation folders it
// recorded, the program folder, the .desktop folder and its own record's.
std::vector<std::string> InstallFolders(const SetupManifest& manifest) {
    std::vector<std::string> folders = manifest.installFolders;
    folders.push_back(SetupProgramFolder());
    folders.push_back(SetupUserUnitFolder());
    folders.push_back(FolderOf(SetupDesktopFile()));
    folders.push_back(FolderOf(SetupManifestPath()));
    return folders;
}

// A file record is followed only when the path lies directly in one of the
// install folders and carries a name the installer writes.
bool FileRecordAllowed(const SetupFileRecord& file, const std::vector<std::string>& folders) {
    const std::vector<std::string> names = SetupInstalledNames();
    const std::string name = file.path.substr(file.path.find_last_of('/') + 1);
    return std::find(folders.begin(), folders.end(), FolderOf(file.path)) != folders.end() &&
           std::find(names.begin(), names.end(), name) != names.end();
}

// A folder record is followed when the folder is one of the install folders
// or one of their ancestors below the home folder (made on the way).
bool FolderRecordAllowed(const std::string& folder, const std::vector<std::string>& folders) {
    const std::string home = SetupHomeFolder();
    for (const std::string& installed : folders) {
        if (folder == installed || (Below(installed, folder) && Below(folder, home))) {
            return true;
        }
    }
    return false;
}

// Whether the file still is the regular file of the recorded size and checksum.
bool FileUnchanged(const SetupFileRecord& file) {
    struct stat info {};
    std::string bytes;
    return lstat(file.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<uint64_t>(info.st_size) == file.size && ReadBytes(file.path, &bytes) &&
           SetupTextHash(bytes) == file.hash;
}

int RemoveFile(const SetupFileRecord& file, FILE* out) {
    struct stat info {};
    if (lstat(file.path.c_str(), &info) != 0) {
        return 1;  // gone already
    }
    if (!FileUnchanged(file)) {
        std::fprintf(out, "Left %s: it changed since it was installed\n", file.path.c_str());
        return 1;
    }
    if (unlink(file.path.c_str()) != 0) {
        std::fprintf(out, "Could not remove %s: %s\n", file.path.c_str(), std::strerror(errno));
        return 0;
    }
    std::fprintf(out, "Removed %s\n", file.path.c_str());
    return 1;
}

// Gives ~/.xscreensaver back: its bytes from before while it holds what the
// install wrote, else the choice taken back from the person's newer text.
int RestoreXscreensaver(const SetupXscreensaverRecord& record, FILE* out) {
    const std::string path = SetupXscreensaverFile();
    const std::string keptCopy = SetupXscreensaverBeforePath();
    if (!record.recorded) {
        return 1;
    }
    struct stat info {};
    std::string now;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !ReadBytes(path, &now)) {
        // Removed or replaced by the person meanwhile: theirs now.
        unlink(keptCopy.c_str());
        return 1;
    }
    std::string problem;
    int ok = 1;
    if (record.afterHash != 0 && SetupTextHash(now) == record.afterHash) {
        std::string before;
        if (!record.existed) {
            ok = unlink(path.c_str()) == 0;
            if (ok) {
                std::fprintf(out, "Removed %s\n", path.c_str());
            }
        } else if (ReadBytes(keptCopy, &before)) {
            ok = XscreensaverWriteFile(path, before, &problem);
            if (ok) {
                std::fprintf(out, "Restored %s as it was before the install\n", path.c_str());
            }
        } else {
            const std::string after = XscreensaverUnchoose(now, record.entry, record.undo);
            ok = after == now || XscreensaverWriteFile(path, after, &problem);
        }
    } else {
        const std::string after = XscreensaverUnchoose(now, record.entry, record.undo);
        if (after != now) {
            ok = XscreensaverWriteFile(path, after, &problem);
            if (ok) {
                std::fprintf(out, "Took Nocturo 3D out of %s\n", path.c_str());
            }
        }
    }
    if (!ok) {
        std::fprintf(out, "Could not change %s: %s\n", path.c_str(),
                     problem.empty() ? std::strerror(errno) : problem.c_str());
        return 0;
    }
    unlink(keptCopy.c_str());
    return 1;
}

// Runs a program with its output thrown away; its exit status, or -1.
int RunQuietly(const char* const* argv) {
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While the installed nocturo-wallpaper is still there: its timer switched
// off, and the desktop's own wallpaper put back where the desktop still
// shows Nocturo's picture. Only the program the install wrote, unchanged
// since, is run: a record pointing elsewhere starts nothing.
void StopWallpaper(const SetupManifest& manifest, const std::vector<std::string>& folders,
                   FILE* out) {
    const std::string name = "/nocturo-wallpaper";
    for (const SetupFileRecord& file : manifest.files) {
        const std::string& path = file.path;
        if (path.size() <= name.size() ||
            path.compare(path.size() - name.size(), name.size(), name) != 0 ||
            !FileRecordAllowed(file, folders) || !FileUnchanged(file) ||
            access(path.c_str(), X_OK) != 0) {
            continue;
        }
        const char* disable[] = {
            "systemctl", "--user", "disable", "--now", "nocturo-wallpaper.timer", nullptr};
        if (RunQuietly(disable) == 0) {
            std::fprintf(out, "Switched off nocturo-wallpaper.timer\n");
        }
        const char* restore[] = {path.c_str(), "--restore", nullptr};
        if (RunQuietly(restore) != 0) {
            std::fprintf(out, "Could not put back the earlier wallpaper (%s --restore)\n",
                         path.c_str());
        }
    }
}

}  // namespace

int SetupUninstall(const std::string& manifestPath, FILE* out) {
    SetupManifest manifest;
    if (!SetupManifestLoad(manifestPath, &manifest)) {
        std::fprintf(out, "Nocturo 3D is not installed for this user (no record %s).\n",
                     manifestPath.c_str());
        return 0;
    }
    int ok = 1;
    for (const std::string& line : manifest.refused) {
        std::fprintf(out, "Refused a record not written by the installer: %s\n", line.c_str());
        ok = 0;
    }
    const std::vector<std::string> folders = InstallFolders(manifest);
    StopWallpaper(manifest, folders, out);
    ok &= RestoreXscreensaver(manifest.xscreensaver, out);
    for (const SetupFileRecord& file : manifest.files) {
        if (!FileRecordAllowed(file, folders)) {
            std::fprintf(out, "Refused to remove %s: not a file the installer writes\n",
                         file.path.c_str());
            ok = 0;
            continue;
        }
        ok &= RemoveFile(file, out);
    }
    ok &= SetupRestoreValues(manifest, false, out);
    if (unlink(manifestPath.c_str()) != 0 && errno != ENOENT) {
        ok = 0;
    }
    // What a run stopped by force left in them (temporary files).
    for (const std::string& folder : manifest.installFolders) {
        SetupSession stopped;
        stopped.folder = folder + "/";
        stopped.programFolder = SetupProgramFolder();
        SetupRemoveLeftovers(stopped);
    }
    // The folders it made, the deepest first; a folder that holds something
    // of the user's stays.
    for (auto folder = manifest.folders.rbegin(); folder != manifest.folders.rend(); ++folder) {
        if (!FolderRecordAllowed(*folder, folders)) {
            std::fprintf(out, "Refused to remove %s/: not a folder the installer makes\n",
                         folder->c_str());
            ok = 0;
            continue;
        }
        if (rmdir(folder->c_str()) == 0) {
            std::fprintf(out, "Removed %s/\n", folder->c_str());
        }
    }
    return ok;
}
