/*
 * Implements the key and value calls over the user's store file and the fixed machine keys. Reads
 * go through LoadStore, which checks the folder and parses the file afresh each time. Writes go
 * through ModifyStore, which makes the folder, takes the lock, loads the store, applies a change
 * and replaces the file whole. A RegistryKey records only root, path and access, so a key can
 * vanish between open and use, and each call looks it up again. lastProblem is shared by all
 * calls: each public call clears it first, and only the folder and file steps set it.
 */
#include "platform/registry_store.h"

#include <cstring>
#include <functional>

#include "platform/registry_file.h"
#include "platform/registry_machine.h"
#include "platform/registry_names.h"
#include "platform/registry_text.h"
#include "platform/registry_tree.h"

namespace {

// The file helpers fill this through their `problem` pointer, and RegistryStoreProblem reads it
// back.
std::string lastProblem;  // why the last operation failed because of the store

// Reads the current user's tree. 0 when the file exists but cannot be read,
// or the folder is not one the user alone may write.
int LoadStore(RegistryTree* store, std::string* text) {
    std::string directory = RegistryStoreDirectory();
    if (directory.empty()) {
        lastProblem = "no home folder for the store (HOME is not set)";
        return 0;
    }
    bool exists = false;
    if (!RegistryCheckDirectory(directory, &exists, &lastProblem)) {
        return 0;
    }
    // A missing folder means nothing was ever written. The store then reads as the root key alone,
    // and nothing is created.
    if (!exists) {
        RegistryParse("", store);
        return 1;
    }
    // An absent file leaves `text` empty, which parses to the same root-only tree.
    if (!RegistryReadStoreText(RegistryStoreFile(), text, &exists, &lastProblem)) {
        return 0;
    }
    RegistryParse(*text, store);
    return 1;
}

// One read-modify-write of the current user's tree under the lock. `change`
// returns 0 to leave the store as it is.
int ModifyStore(const std::function<int(RegistryTree*)>& change) {
    std::string directory = RegistryStoreDirectory();
    if (directory.empty()) {
        lastProblem = "no home folder for the store (HOME is not set)";
        return 0;
    }
    // The folder must exist before locking, because the lock file lives inside it.
    if (!RegistryMakeDirectories(directory, &lastProblem)) {
        return 0;
    }
    FileHandle lock = RegistryLockStore(directory, &lastProblem);
    if (!lock.valid()) {
        return 0;
    }
    RegistryTree store;
    std::string oldText;
    // Loading under the lock makes the change apply to the latest text, so a write made in between
    // by another program is not lost.
    if (!LoadStore(&store, &oldText) || !change(&store)) {
        return 0;
    }
    std::string file = RegistryStoreFile();
    // The rewrite keeps only what parsed, so the unreadable text is copied aside first. A failed
    // copy is ignored and does not stop the write, and each later damaged write replaces the
    // earlier copy.
    if (store.damaged) {
        // Keep what could not be read for a person to look at.
        std::string ignored;
        RegistryReplaceFile(file + ".damaged", oldText, &ignored);
    }
    return RegistryReplaceFile(file, RegistrySerialize(store), &lastProblem);
}

// The values of an open key as stored now. 0 when the key is gone.
int KeyValues(const RegistryKey* key, std::vector<RegistryValue>* values) {
    if (key == nullptr || !key->open) {
        return 0;
    }
    // Machine values come from fixed answers and never from the file.
    if (key->root == kRegistryLocalMachine) {
        RegistryMachineValues(key->path, values);
        return 1;
    }
    RegistryTree store;
    std::string text;
    if (!LoadStore(&store, &text)) {
        return 0;
    }
    RegistryTreeKey* found = RegistryFindKey(&store, key->path);
    if (found == nullptr) {
        return 0;
    }
    *values = std::move(found->values);
    return 1;
}

}  // namespace

int RegistryOpenKey(RegistryRoot root, const char* path, int access, RegistryKey* key) {
    lastProblem.clear();
    std::string normal;
    // `access` must ask for at least read or write.
    if (key == nullptr || !RegistryNormalizePath(path, &normal) ||
        (access & (kRegistryRead | kRegistryWrite)) == 0) {
        return 0;
    }
    if (root == kRegistryLocalMachine) {
        // The machine's keys belong to the system: readable, never writable.
        if ((access & kRegistryWrite) != 0 || !RegistryMachineKeyExists(normal)) {
            return 0;
        }
    } else if (root == kRegistryCurrentUser) {
        // The empty path is the root, which RegistryParse always adds, so no load is needed to
        // open it.
        if (!normal.empty()) {
            RegistryTree store;
            std::string text;
            if (!LoadStore(&store, &text) || RegistryFindKey(&store, normal) == nullptr) {
                return 0;
            }
        }
    } else {
        return 0;
    }
    key->root = root;
    key->path = normal;
    key->access = access;
    key->open = true;
    return 1;
}

int RegistryCreateKey(const RegistryKey* parent, const char* name, int access, RegistryKey* child) {
    lastProblem.clear();
    std::vector<std::string> relative;
    if (parent == nullptr || child == nullptr || !parent->open ||
        parent->root != kRegistryCurrentUser || (parent->access & kRegistryWrite) == 0 ||
        name == nullptr || !RegistrySplitPath(name, &relative) || relative.empty() ||
        (access & (kRegistryRead | kRegistryWrite)) == 0) {
        return 0;
    }
    std::vector<std::string> components;
    // The parent's path was already checked when it was opened or created, so this split is not
    // checked again.
    RegistrySplitPath(parent->path, &components);
    components.insert(components.end(), relative.begin(), relative.end());
    std::string path = RegistryJoinPath(components, components.size());
    // The joined path can pass the limit even when every part fits on its own.
    if (path.size() > kRegistryMaxPathLength) {
        return 0;
    }
    // The parent is looked up again under the lock. A child that already exists is left as it is,
    // and the call still succeeds and opens it.
    int ok = ModifyStore([&](RegistryTree* store) {
        if (RegistryFindKey(store, parent->path) == nullptr) {
            return 0;  // the parent went away meanwhile
        }
        if (RegistryFindKey(store, path) == nullptr) {
            RegistryAddKey(store, components);
        }
        return 1;
    });
    if (!ok) {
        return 0;
    }
    child->root = kRegistryCurrentUser;
    child->path = path;
    child->access = access;
    child->open = true;
    return 1;
}

int RegistryQueryValue(const RegistryKey* key, const char* name, uint32_t* type, void* data,
                       uint32_t* size) {
    lastProblem.clear();
    if (key == nullptr || !key->open || (key->access & kRegistryRead) == 0 ||
        !RegistryValidValueName(name) || size == nullptr) {
        return 0;
    }
    std::vector<RegistryValue> values;
    if (!KeyValues(key, &values)) {
        return 0;
    }
    for (const RegistryValue& value : values) {
        if (!RegistrySameName(value.name, name)) {
            continue;
        }
        // `room` keeps the caller's buffer size before *size is overwritten with the needed
        // length.
        uint32_t room = *size;
        uint32_t length = static_cast<uint32_t>(value.data.size());
        if (type != nullptr) {
            *type = value.type;
        }
        *size = length;
        if (data == nullptr) {
            return 1;
        }
        // Example: a 10-byte value with *size 4 on entry sets *size to 10, leaves data untouched
        // and returns 0.
        if (length > room) {
            return 0;
        }
        if (length > 0) {
            std::memcpy(data, value.data.data(), length);
        }
        return 1;
    }
    // Names match regardless of ASCII case, and the first match wins. Reaching here means the key
    // has no such value.
    return 0;
}

int RegistryReadValue(const RegistryKey* key, const char* name, RegistryValue* value) {
    lastProblem.clear();
    if (key == nullptr || value == nullptr || !key->open || (key->access & kRegistryRead) == 0 ||
        !RegistryValidValueName(name)) {
        return 0;
    }
    std::vector<RegistryValue> values;
    if (!KeyValues(key, &values)) {
        return 0;
    }
    for (RegistryValue& candidate : values) {
        if (RegistrySameName(candidate.name, name)) {
            *value = std::move(candidate);
            return 1;
        }
    }
    return 0;
}

int RegistrySetValue(const RegistryKey* key, const char* name, uint32_t type, const void* data,
                     uint32_t size) {
    lastProblem.clear();
    if (key == nullptr || !key->open || key->root != kRegistryCurrentUser ||
        (key->access & kRegistryWrite) == 0 || !RegistryValidValueName(name) ||
        size > kRegistryMaxValueSize || (data == nullptr && size > 0)) {
        return 0;
    }
    // A write to a key that is gone fails before anything is made or locked,
    // so a saver without settings leaves no trace in the user's folders.
    std::vector<RegistryValue> current;
    if (!KeyValues(key, &current)) {
        return 0;
    }
    // A size of 0 stores an empty value, and data may then be null.
    RegistryValue value{name, type, {}};
    if (size > 0) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        value.data.assign(bytes, bytes + size);
    }
    return ModifyStore([&](RegistryTree* store) {
        RegistryTreeKey* found = RegistryFindKey(store, key->path);
        if (found == nullptr) {
            return 0;  // a write never brings a key back
        }
        RegistryPutValue(found, std::move(value));
        return 1;
    });
}

int RegistryDeleteValue(const RegistryKey* key, const char* name) {
    lastProblem.clear();
    if (key == nullptr || !key->open || key->root != kRegistryCurrentUser ||
        (key->access & kRegistryWrite) == 0 || !RegistryValidValueName(name)) {
        return 0;
    }
    // Unlike RegistrySetValue, this does not look the key up first, so deleting from a missing key
    // still makes the folder and the lock file. A missing value makes the change return 0, and
    // nothing is written.
    return ModifyStore([&](RegistryTree* store) {
        RegistryTreeKey* found = RegistryFindKey(store, key->path);
        return found != nullptr && RegistryEraseValue(found, name) ? 1 : 0;
    });
}

int RegistryListValues(const RegistryKey* key, std::vector<RegistryValue>* values) {
    lastProblem.clear();
    // `open` is not tested here; KeyValues tests it.
    if (key == nullptr || values == nullptr || (key->access & kRegistryRead) == 0) {
        return 0;
    }
    return KeyValues(key, values);
}

void RegistryCloseKey(RegistryKey* key) {
    if (key != nullptr) {
        key->open = false;
        key->path.clear();
        // Zeroing access as well makes any later call on the closed handle fail its access check.
        key->access = 0;
    }
}

// Returns 0 both when the store cannot be loaded and when it parsed with damage. `problem` then
// receives either lastProblem or the parser's first line-numbered note.
int RegistryStoreIsSound(std::string* problem) {
    lastProblem.clear();
    RegistryTree store;
    std::string text;
    if (!LoadStore(&store, &text)) {
        if (problem != nullptr) {
            *problem = lastProblem;
        }
        return 0;
    }
    if (problem != nullptr) {
        *problem = store.problem;
    }
    return store.damaged ? 0 : 1;
}

std::string RegistryStoreProblem() {
    return lastProblem;
}
