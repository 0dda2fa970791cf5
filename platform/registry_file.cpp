/*
 * Carries out the store's file-system steps: reading the store file whole, replacing it, checking
 * and making its folder, and taking its lock. Each function returns 1 on success or 0 after
 * writing one line for a person into `problem` through Problem or SystemProblem. Both of those
 * accept a null pointer and always return 0. A write is meant to run RegistryMakeDirectories, then
 * RegistryLockStore, then the read and RegistryReplaceFile while the returned handle lives,
 * because RegistryReplaceFile clears a killed writer's leftovers on the assumption that no other
 * writer is running.
 */
#include "platform/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/regular_file.h"

namespace {

// The lock lives in its own file beside the store file, so the file that ReplaceFile swaps out is
// never the one holding the flock.
constexpr const char* kLockFileName = "lock";
// Waits are counted in requested milliseconds. Pauses of 1, 2, 4 and 8 ms and then 16 ms each
// reach this bound after about 629 sleeps.
constexpr int kLockWaitMilliseconds = 10000;

// Always returns 0, so a caller can fail with a message in one statement: `return Problem(...)`.
int Problem(std::string* problem, const std::string& text) {
    if (problem != nullptr) {
        *problem = text;
    }
    return 0;
}

// The error number is passed in by the caller rather than read from errno here.
int SystemProblem(std::string* problem, const std::string& what, int error) {
    return Problem(problem, what + ": " + std::strerror(error));
}

}  // namespace

int RegistryReadStoreText(const std::string& path, std::string* text, bool* exists,
                          std::string* problem) {
    *exists = false;
    // A missing file is not a failure, since a store never written reads as empty. Reading stops
    // at kRegistryMaxFileSize.
    FileStatus status = ReadWholeFile(path.c_str(), kRegistryMaxFileSize, text, false);
    if (status.outcome == kFileAbsent) {
        return 1;
    }
    *exists = true;
    if (status.outcome == kFileTooLarge) {
        return Problem(problem, path + " is too large (over 64 MiB)");
    }
    if (status.outcome != kFileOk) {
        return Problem(problem, FileProblem(status, path));
    }
    return 1;
}

int RegistryReplaceFile(const std::string& path, const std::string& text, std::string* problem) {
    // Under the store's lock no other writer is running: what a killed one
    // left goes first.
    RemoveReplaceLeftovers(path);
    // Mode 0600 lets only the owner read or write the new file.
    FileStatus written = ReplaceFile(path, text.data(), text.size(), 0600);
    if (written.outcome != kFileOk) {
        return SystemProblem(problem, "cannot replace " + path, written.error);
    }
    return 1;
}

int RegistryCheckDirectory(const std::string& path, bool* exists, std::string* problem) {
    *exists = false;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // A missing folder is not a failure: *exists stays false and the caller decides whether to
        // create it.
        if (errno == ENOENT) {
            return 1;
        }
        return SystemProblem(problem, "cannot use the store folder " + path, errno);
    }
    *exists = true;
    if (!S_ISDIR(info.st_mode)) {
        return Problem(problem, "the store folder " + path + " is not a folder");
    }
    // The owner is compared with the effective uid, the user whose files this process creates.
    if (info.st_uid != geteuid()) {
        return Problem(problem, "the store folder " + path + " belongs to another user (uid " +
                                    std::to_string(info.st_uid) + ")");
    }
    // Example: mode 0775 has S_IWGRP set, so the check fails and the message shows "0775".
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        // Masking with 07777 keeps the number to four octal digits, which fits the 8-byte buffer
        // with its terminating zero.
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return Problem(problem, "the store folder " + path + " may be written by others (mode " +
                                    mode + "; chmod go-w it)");
    }
    return 1;
}

// Creates every prefix that ends before a '/'. For "/home/u/.config/x" it makes "/home",
// "/home/u", "/home/u/.config" and then the full path; for the relative path "a/b" it makes "a"
// and then "a/b".
int RegistryMakeDirectories(const std::string& path, std::string* problem) {
    std::string partial;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start + 1);
        if (end == std::string::npos) {
            end = path.size();
        }
        partial = path.substr(0, end);
        // EEXIST is accepted because parents usually exist already. Only the final folder is
        // judged for fitness, by the check below.
        if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return SystemProblem(problem, "cannot make the store folder " + partial, errno);
        }
        start = end;
    }
    bool exists = false;
    if (!RegistryCheckDirectory(path, &exists, problem)) {
        return 0;
    }
    // Reaching here with exists false means the folder was gone again when it was checked.
    return exists ? 1 : Problem(problem, "cannot make the store folder " + path);
}

FileHandle RegistryLockStore(const std::string& directory, std::string* problem) {
    std::string path = directory + "/" + kLockFileName;
    // O_NOFOLLOW: a link planted at the lock's name is neither followed nor
    // created through; O_NONBLOCK: a FIFO there does not hold the open.
    FileHandle lock(
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!lock.valid()) {
        if (errno == ELOOP) {
            Problem(problem, path + " is a symbolic link");
        } else {
            SystemProblem(problem, "cannot open the lock " + path, errno);
        }
        return lock;
    }
    struct stat info;
    // Only a regular file is accepted, so a device or other special file at the lock's name is
    // never locked in its place.
    if (fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Problem(problem, path + " is not a regular file");
        return FileHandle();
    }
    int waited = 0;
    int pause = 1;
    // Non-blocking attempts with growing pauses keep the wait bounded. EINTR counts as a busy try
    // rather than a failure.
    while (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            SystemProblem(problem, "cannot lock " + path, errno);
            return FileHandle();
        }
        if (waited >= kLockWaitMilliseconds) {
            Problem(problem, "another program has held the lock " + path + " for 10 s");
            return FileHandle();
        }
        // The pause in milliseconds is converted to nanoseconds. Pauses double up to a cap of 16
        // ms.
        struct timespec delay = {0, pause * 1000000L};
        nanosleep(&delay, nullptr);
        // Only the requested sleep time is counted, not the time spent in flock or in
        // oversleeping, so the real wait can run somewhat past the bound.
        waited += pause;
        pause = pause < 16 ? pause * 2 : 16;
    }
    // Closing the handle releases the lock.
    return lock;
}
