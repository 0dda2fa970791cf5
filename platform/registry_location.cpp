/*
 * Works out the store's folder and file from the environment, with the password database as the
 * last source of the home folder. Each function returns an empty string when no base folder can be
 * found. Callers pass that empty result on instead of building a relative path from it.
 */
#include "platform/registry_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kStoreFileName = "user.reg";

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string RegistryHomeDirectory() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) {
        return home;
    }
    struct passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return std::string();
}

std::string RegistryXdgDirectory(const char* variable, const char* fallback) {
    std::string value = EnvironmentValue(variable);
    // A relative value is ignored, as the XDG base-directory rules require. For example,
    // XDG_CONFIG_HOME=cfg falls back to $HOME/.config.
    if (!value.empty() && value[0] == '/') {
        return value;
    }
    std::string home = RegistryHomeDirectory();
    if (home.empty()) {
        return std::string();
    }
    return home + "/" + fallback;
}

std::string RegistryStoreDirectory() {
    // The override is taken as it stands, without the absolute-path test applied to the XDG
    // variable.
    std::string chosen = EnvironmentValue(kRegistryStoreEnvironment);
    if (!chosen.empty()) {
        return chosen;
    }
    std::string config = RegistryXdgDirectory("XDG_CONFIG_HOME", ".config");
    return config.empty() ? std::string() : config + "/nocturo/registry";
}

std::string RegistryStoreFile() {
    std::string directory = RegistryStoreDirectory();
    return directory.empty() ? std::string() : directory + "/" + kStoreFileName;
}
