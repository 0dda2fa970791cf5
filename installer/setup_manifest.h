#pragma once

// The installer's record of what it added to the user's home, so that
// removal takes away exactly that: the files and folders it made, each
// setting with the value it held before, and its xscreensaver entry.
// One text file, replaced atomically, kept across installs (a second
// install adds to the first's record and keeps the values from before the
// first).

#include <cstdint>
#include <string>
#include <vector>

#include "installer/xscreensaver_choice.h"

struct SetupValueRecord {
    std::string name;
    bool existedBefore = false;
    uint32_t typeBefore = 0;
    std::vector<uint8_t> before;  // the value the user had
    uint32_t type = 0;
    std::vector<uint8_t> written;  // the value the installer wrote
};

// A file the installer wrote, with what it wrote: removal deletes it only
// while it still holds exactly that.
struct SetupFileRecord {
    std::string path;
    uint64_t size = 0;
    uint64_t hash = 0;
};

// What choosing Nocturo changed in ~/.xscreensaver. The bytes before are
// kept beside the record (SetupXscreensaverBeforePath) so that removal can
// give them back exactly while the file still holds what was written.
struct SetupXscreensaverRecord {
    bool recorded = false;
    bool existed = false;    // the file was there before
    uint64_t afterHash = 0;  // what was written
    std::string entry;       // the entry chosen
    XscreensaverChoiceUndo undo;
};

struct SetupManifest {
    std::vector<std::string> installFolders;  // installation folders (no trailing '/')
    std::vector<SetupFileRecord> files;
    std::vector<std::string> folders;  // folders it created, in the order made
    std::vector<SetupValueRecord> values;
    SetupXscreensaverRecord xscreensaver;
    // Lines of the record read that were not understood: reported by
    // removal, never acted on.
    std::vector<std::string> refused;
};

// ~/.local/share/nocturo/setup.manifest (under $XDG_DATA_HOME when set).
std::string SetupManifestPath();

// Where the bytes of ~/.xscreensaver from before the install are kept.
std::string SetupXscreensaverBeforePath();

// Reads the record. 0 when there is none (the manifest is then empty). A
// line that is not one of the installer's records, or names a path that is
// not absolute and plain (no "." or ".." parts), goes to `refused`.
int SetupManifestLoad(const std::string& path, SetupManifest* manifest);

// Writes it atomically, creating its folder (recorded in the manifest). 1 on success.
int SetupManifestSave(const std::string& path, SetupManifest* manifest);

// Adds a file (once; a second write of the path updates its size and hash).
void SetupManifestAddFile(SetupManifest* manifest, const std::string& path, const void* data,
                          size_t size);
// The same for a file already on the disk, read back. 0 when it cannot be read.
int SetupManifestAddWrittenFile(SetupManifest* manifest, const std::string& path);
void SetupManifestAddFolder(SetupManifest* manifest, const std::string& path);
void SetupManifestAddInstallFolder(SetupManifest* manifest, const std::string& path);

// A 64-bit FNV-1a hash of bytes (stable between builds).
uint64_t SetupBytesHash(const void* data, size_t size);
uint64_t SetupTextHash(const std::string& text);

// An absolute path without empty, "." or ".." parts.
bool SetupPlainPath(const std::string& path);

// Makes a folder and, when that fails, each of its ancestors from the
// shortest to the full path; each folder made is noted. 1 when the folder
// exists afterwards.
int SetupCreateFolder(const std::string& folder, SetupManifest* manifest);

// Writes bytes to path through a temporary file in the same folder, synced
// and renamed over the old one, so the file is either the old or the new one.
// 1 on success. A short or failed write is a failure (errno says why), and
// the temporary file is removed. `mode` is the new file's permission bits.
int SetupWriteFileAtomically(const std::string& path, const void* data, size_t size, unsigned mode);
