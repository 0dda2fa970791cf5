#pragma once

// The store's plain records and limits, shared by its modules: a leaf.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum RegistryRoot : int {
    kRegistryCurrentUser = 0,
    kRegistryLocalMachine = 1,
};

// Value types, numbered as the registry numbers them.
constexpr uint32_t kRegistryTypeNone = 0;
constexpr uint32_t kRegistryTypeString = 1;  // REG_SZ
constexpr uint32_t kRegistryTypeBinary = 3;  // REG_BINARY
constexpr uint32_t kRegistryTypeDword = 4;   // REG_DWORD

// Access asked for when a key is opened.
constexpr int kRegistryRead = 1;
constexpr int kRegistryWrite = 2;

// Limits that keep every buffer bounded.
constexpr size_t kRegistryMaxNameLength = 255;       // one key component or one value name
constexpr size_t kRegistryMaxPathLength = 1024;      // a whole key path
constexpr uint32_t kRegistryMaxValueSize = 1 << 20;  // bytes of one value

// An open key: which tree, which path, what it may do.
struct RegistryKey {
    RegistryRoot root = kRegistryCurrentUser;
    std::string path;  // components joined with '\', "" for the root itself
    int access = 0;
    bool open = false;
};

// One value as the store holds it.
struct RegistryValue {
    std::string name;
    uint32_t type = kRegistryTypeNone;
    std::vector<uint8_t> data;
};
