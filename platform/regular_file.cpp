/*
 * Reads whole files under a byte bound and replaces files so that a failed write leaves the old
 * content. Every read goes through OpenRegularFile, which opens without blocking, refuses anything
 * fstat does not report as a regular file, and hands ReadInto a handle and a size; ReadInto then
 * holds the caller's bound on what is actually read. Writes funnel through WriteAll, whose
 * underlying call is the replaceable fileWriteBytes pointer. ReplaceFile names its temporary file
 * with the same TemporaryPrefix that RemoveReplaceLeftovers matches, so both must keep one name
 * pattern, and WriteFileReplacing uses lstat to choose between writing in place and ReplaceFile.
 */
#include "platform/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

FileStatus Failed(FileOutcome outcome, int error = 0) {
    return FileStatus{outcome, error};
}

// The default target of fileWriteBytes: one plain write that may return short, or fail with errno
// set.
long WriteBytes(int fd, const void* data, size_t size) {
    return write(fd, data, size);
}

// The folder part of a path: "a/b/c" gives "a/b", "c" gives "." and "/c" gives "/". A trailing
// slash is not special, so "a/" gives "a".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// ".NAME." before the six random characters, beside the path.
std::string TemporaryPrefix(const std::string& path) {
    const size_t slash = path.rfind('/');
    return "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
}

// For "/etc/conf" with suffix ".tmp" this gives "/etc/.conf.XXXXXX.tmp"; mkostemps fills in the
// six X characters, which is why it must be told the suffix length.
std::string TemporaryTemplate(const std::string& path, const std::string& suffix) {
    return FolderOf(path) + "/" + TemporaryPrefix(path) + "XXXXXX" + suffix;
}

// Shared body of both ReadWholeFile overloads; Container must offer clear, reserve, size and
// insert of a char range. The container is emptied first, so a kFileTooLarge result always leaves
// it empty, and the handle closes when the function returns on any path.
template <typename Container>
FileStatus ReadInto(const char* path, size_t maxBytes, Container* bytes, bool followLinks) {
    bytes->clear();
    FileHandle file;
    uint64_t size = 0;
    FileStatus status = OpenRegularFile(path, followLinks, &file, &size);
    if (status.outcome != kFileOk) {
        return status;
    }
    // Checking the fstat size first means a file already known to be too big is refused without
    // reading a byte.
    if (size > maxBytes) {
        return Failed(kFileTooLarge);
    }
    // The file may grow while it is read: the bound holds for what is read.
    bytes->reserve(static_cast<size_t>(size));
    char buffer[65536];
    for (;;) {
        ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Failed(kFileUnreadable, errno);
        }
        if (got == 0) {
            return FileStatus{};
        }
        // Tested before appending, so the container never holds more than maxBytes even when the
        // file grew after fstat.
        if (bytes->size() + static_cast<size_t>(got) > maxBytes) {
            bytes->clear();
            return Failed(kFileTooLarge);
        }
        bytes->insert(bytes->end(), buffer, buffer + got);
    }
}

// umask can only be read by setting it, so it is set to 0 and put back at once; with a mask of 022
// this gives 0666 & ~022 = 0644.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The handle is reset first, so every failure leaves it closed.
FileStatus OpenRegularFile(const char* path, bool followLinks, FileHandle* file, uint64_t* size) {
    file->Reset();
    if (path == nullptr || path[0] == '\0') {
        return Failed(kFileAbsent, ENOENT);
    }
    // O_NONBLOCK keeps open itself from waiting on a FIFO that has no writer, which is what lets
    // the type check come after the open.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    FileHandle opened(open(path, flags));
    if (!opened.valid()) {
        int error = errno;
        // ENOTDIR means an earlier component is not a folder; it is reported the same way as a
        // missing file.
        if (error == ENOENT || error == ENOTDIR) {
            return Failed(kFileAbsent, error);
        }
        // With O_NOFOLLOW a link as the last component makes open fail with ELOOP, which becomes
        // kFileLink only when links were refused.
        return Failed(error == ELOOP && !followLinks ? kFileLink : kFileUnreadable, error);
    }
    struct stat info;
    if (fstat(opened.get(), &info) != 0) {
        return Failed(kFileUnreadable, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return Failed(kFileNotRegular);
    }
    // Reads of a regular file never wait; the flag is cleared anyway so
    // that nothing later mistakes a short read for the end.
    fcntl(opened.get(), F_SETFL, fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
    if (size != nullptr) {
        *size = static_cast<uint64_t>(info.st_size);
    }
    *file = std::move(opened);
    return FileStatus{};
}

FileStatus ReadWholeFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes,
                         bool followLinks) {
    return ReadInto(path, maxBytes, bytes, followLinks);
}

FileStatus ReadWholeFile(const char* path, size_t maxBytes, std::string* text, bool followLinks) {
    return ReadInto(path, maxBytes, text, followLinks);
}

long (*fileWriteBytes)(int fd, const void* data, size_t size) = WriteBytes;

// Each call gets the remaining range, and each positive count is added to done until all size
// bytes are written; EINTR retries without counting anything.
bool WriteAll(int fd, const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const long put = fileWriteBytes(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            if (put == 0) {
                errno = ENOSPC;  // a disk that takes nothing more
            }
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

FileStatus ReplaceFile(const std::string& path, const void* data, size_t size, unsigned mode,
                       const std::string& suffix) {
    // mkostemps rewrites the template in place, so afterwards temporary holds the real name that
    // rename and unlink use.
    std::string temporary = TemporaryTemplate(path, suffix);
    FileHandle out(mkostemps(temporary.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
    if (!out.valid()) {
        return Failed(kFileUnwritable, errno);
    }
    int error = 0;
    // The order matters: permission bits and data are set and flushed with fsync before the
    // rename, so the path never names a file whose content has not reached the disk. If the
    // failing call left errno at zero, EIO stands in for it.
    if (fchmod(out.get(), static_cast<mode_t>(mode)) != 0 || !WriteAll(out.get(), data, size) ||
        fsync(out.get()) != 0) {
        error = errno != 0 ? errno : EIO;
    } else if (!out.Close()) {
        error = errno;
    } else if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        out.Reset();
        unlink(temporary.c_str());  // only the file made here
        return Failed(kFileUnwritable, error);
    }
    // The folder is flushed only after a successful rename, and failing to open or flush it does
    // not turn the result into a failure.
    FileHandle folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        fsync(folder.get());  // makes the rename itself durable
    }
    return FileStatus{};
}

// Matches only names of exactly prefix, six characters and suffix, the shape TemporaryTemplate
// makes; for path "conf" and suffix ".tmp" a name like ".conf.a1B2c3.tmp" is removed.
void RemoveReplaceLeftovers(const std::string& path, const std::string& suffix) {
    const std::string prefix = TemporaryPrefix(path);
    DIR* listing = opendir(FolderOf(path).c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 + suffix.size() &&
            name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            unlinkat(dirfd(listing), entry->d_name, 0);
        }
    }
    closedir(listing);
}

FileStatus WriteFileReplacing(const char* path, const void* data, size_t size) {
    struct stat info;
    // lstat looks at the path itself, so a link is seen here as a link, not as its target.
    bool exists = lstat(path, &info) == 0;
    if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        // A device or a pipe named as the output: write into it, as a shell
        // redirection would; it is never replaced or removed.
        if (S_ISDIR(info.st_mode)) {
            return Failed(kFileNotRegular);
        }
        FileHandle out(open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY));
        if (!out.valid()) {
            return Failed(kFileUnwritable, errno);
        }
        if (!WriteAll(out.get(), data, size)) {
            return Failed(kFileUnwritable, errno);
        }
        return out.Close() ? FileStatus{} : Failed(kFileUnwritable, errno);
    }
    // stat follows a link, so a link to a regular file passes the target's mode on to the file
    // that replaces the link.
    mode_t mode = NewFileMode();
    if (exists && stat(path, &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
    }
    return ReplaceFile(path, data, size, mode);
}

// reason is empty when no errno was kept, and only the read and write outcomes append it.
std::string FileProblem(const FileStatus& status, const std::string& path) {
    const std::string reason = status.error != 0 ? std::strerror(status.error) : "";
    switch (status.outcome) {
        case kFileOk:
            return "";
        case kFileAbsent:
            return path + " does not exist";
        case kFileNotRegular:
            return path + " is not a regular file";
        case kFileLink:
            return path + " is a symbolic link";
        case kFileTooLarge:
            return path + " is too large";
        case kFileUnreadable:
            return "cannot read " + path + (reason.empty() ? "" : ": " + reason);
        case kFileUnwritable:
            return "cannot write " + path + (reason.empty() ? "" : ": " + reason);
    }
    // Reached only for an outcome value outside the enumerators.
    return "cannot use " + path;
}
