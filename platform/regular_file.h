#pragma once

// Reading and writing whole files without ever waiting on a special file.
//
// Every file the programs read is opened with O_NONBLOCK | O_CLOEXEC and
// checked with fstat to be a regular file before a byte is read, so a FIFO,
// a device or a socket at a path is refused at once instead of blocking or
// pouring endless bytes; every whole-file read is bounded by the largest
// file its format can have. Every file the programs replace goes through
// ReplaceFile: written to an exclusive temporary file beside the path,
// flushed, renamed into place and the rename itself flushed, so a failed
// write leaves what was there before and nothing else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_handle.h"

enum FileOutcome {
    kFileOk = 0,
    kFileAbsent,      // no such file
    kFileNotRegular,  // a folder, FIFO, device or socket
    kFileLink,        // a symbolic link where links are refused
    kFileTooLarge,    // larger than the bound the reader gave
    kFileUnreadable,  // any other failure to open or read (errno kept)
    kFileUnwritable,  // creating, writing, flushing or renaming failed (errno kept)
};

struct FileStatus {
    FileOutcome outcome = kFileOk;
    int error = 0;  // errno of the failing call, when there was one
};

// Opens a regular file for reading. With `followLinks` false a symbolic
// link at the path is refused. The handle is open only when the outcome is
// kFileOk; `size` receives the file's size then.
FileStatus OpenRegularFile(const char* path, bool followLinks, FileHandle* file,
                           uint64_t* size = nullptr);

// Reads a whole regular file of at most `maxBytes` bytes.
FileStatus ReadWholeFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes,
                         bool followLinks = true);
FileStatus ReadWholeFile(const char* path, size_t maxBytes, std::string* text,
                         bool followLinks = true);

// Writes all `size` bytes, going on after short writes and interruptions.
// False on failure with errno set; a write that takes nothing is ENOSPC.
bool WriteAll(int fd, const void* data, size_t size);

// The write WriteAll uses; a test may replace it to make writes come out
// short or fail.
extern long (*fileWriteBytes)(int fd, const void* data, size_t size);

// Replaces the file at `path` with `size` bytes of permission bits `mode`:
// written to a temporary file ".NAME.XXXXXX" + `suffix` made exclusively
// (O_EXCL, so never through a link) in the path's folder, flushed, renamed
// over the path, and the folder flushed so the rename lasts. On failure the
// temporary file is removed and the path keeps what it held. A link at the
// path is replaced by the file, not followed: callers that keep links
// resolve them first.
FileStatus ReplaceFile(const std::string& path, const void* data, size_t size, unsigned mode,
                       const std::string& suffix = "");

// Removes the temporary files a killed ReplaceFile of `path` (with the same
// `suffix`) left in its folder. Only for callers that hold a lock under
// which no other replace of the path can be running.
void RemoveReplaceLeftovers(const std::string& path, const std::string& suffix = "");

// Replaces the file at `path` with `size` bytes through ReplaceFile. A path that
// holds something other than a regular file or a link (a device, a FIFO) is
// written in place instead, never replaced or removed. A new file gets the
// mode 0666 less the umask, a replaced one keeps its mode; a link is
// replaced by the file.
FileStatus WriteFileReplacing(const char* path, const void* data, size_t size);

// One line for a person: "PATH is not a regular file", "cannot read PATH:
// Permission denied", ...
std::string FileProblem(const FileStatus& status, const std::string& path);
