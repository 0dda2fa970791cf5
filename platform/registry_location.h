#pragma once

// Where the store lives and the folders it derives from.

#include <string>

// The environment variable that points the whole store elsewhere.
constexpr const char* kRegistryStoreEnvironment = "NOCTURO_SETTINGS_DIR";

// The folder of the store: $NOCTURO_SETTINGS_DIR when set, otherwise
// $XDG_CONFIG_HOME/nocturo/registry with ~/.config when XDG_CONFIG_HOME is
// unset. Empty when no home folder can be found.
std::string RegistryStoreDirectory();
// The file that holds the current user's keys.
std::string RegistryStoreFile();

// The home folder: $HOME, or the password database's entry when HOME is
// unset (screen-saver daemons may start programs with a bare environment).
// Empty when neither gives one.
std::string RegistryHomeDirectory();

// An XDG base folder: the variable when it holds an absolute path,
// otherwise the home folder followed by `fallback`.
std::string RegistryXdgDirectory(const char* variable, const char* fallback);
