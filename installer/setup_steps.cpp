/*
 * Runs the install steps the dialogs and the unattended run share, and records in
 * session->manifest what each one adds so that removal can undo it. Each setting goes through
 * WriteText or WriteBinary, which note the value the user had before the write and the bytes
 * written by it; SetupRestoreValues later puts a setting back only while it still holds those
 * bytes. The copy writes each carried resource atomically and saves the manifest as soon as a
 * folder may have been made. The unpacking turns the copied pack into the large picture under a
 * lock shared with the dialog's Cancel.
 */
#include "installer/setup_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "installer/carried_files.h"
#include "installer/picture_unpack.h"
#include "installer/setup_places.h"
#include "installer/setup_text.h"
#include "platform/registry_store.h"
#include "platform/regular_file.h"
#include "settings/settings_store.h"

namespace {

// Reads the value as it stands before the installer writes it.
void NoteValueBefore(SetupSession* session, const char* name) {
    // A record already loaded from an earlier install keeps its before-value, so a reinstall never
    // mistakes the first install's value for the user's.
    for (const SetupValueRecord& record : session->manifest.values) {
        if (record.name == name) {
            return;  // an earlier install already noted what the user had
        }
    }
    SetupValueRecord record;
    record.name = name;
    RegistryKey key;
    std::string path = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    // When the key or the value cannot be read, the record says the value did not exist, so
    // removal deletes the setting rather than restoring one.
    if (RegistryOpenKey(kRegistryCurrentUser, path.c_str(), kRegistryRead, &key)) {
        RegistryValue value;
        if (RegistryReadValue(&key, name, &value)) {
            record.existedBefore = true;
            record.typeBefore = value.type;
            record.before = value.data;
        }
        RegistryCloseKey(&key);
    }
    session->manifest.values.push_back(record);
}

void NoteValueWritten(SetupSession* session, const char* name, uint32_t type, const void* data,
                      size_t size) {
    // Fills in the record that NoteValueBefore just made or found; a name with no record gets
    // nothing noted.
    for (SetupValueRecord& record : session->manifest.values) {
        if (record.name == name) {
            record.type = type;
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            record.written.assign(bytes, bytes + size);
        }
    }
}

int WriteText(SetupSession* session, const char* name, const std::string& text) {
    NoteValueBefore(session, name);
    const int ok = SettingsWriteString(kSettingsSubkey, name, text.c_str(),
                                       static_cast<uint32_t>(text.size()));
    // The size counts the zero that c_str() ends with, so `written` holds the text plus one zero
    // byte; SetupRestoreValues compares stored values with it byte for byte.
    NoteValueWritten(session, name, kRegistryTypeString, text.c_str(), text.size() + 1);
    return ok;
}

int WriteBinary(SetupSession* session, const char* name, const void* data, uint32_t size) {
    NoteValueBefore(session, name);
    const int ok = SettingsWriteBinary(kSettingsSubkey, name, data, size);
    NoteValueWritten(session, name, kRegistryTypeBinary, data, size);
    return ok;
}

void Report(const SetupCopyHooks& hooks, const char* text) {
    if (hooks.message != nullptr) {
        hooks.message(hooks.context, text);
    }
}

}  // namespace

int SetupRestoreValues(const SetupManifest& manifest, bool onlyMissing, FILE* out) {
    if (manifest.values.empty()) {
        return 1;
    }
    RegistryKey key;
    const std::string path = std::string(kSettingsKeyPrefix) + kSettingsSubkey;
    if (!RegistryOpenKey(kRegistryCurrentUser, path.c_str(), kRegistryWrite | kRegistryRead,
                         &key)) {
        return 1;  // the settings are gone already
    }
    int ok = 1;
    for (const SetupValueRecord& record : manifest.values) {
        // With onlyMissing, every record is skipped except the four file settings whose file is
        // absent. `named` keeps the trailing zero from WriteText, but c_str() stops there, so
        // access sees just the path, for example /home/u/Nocturo 3D/town_en.
        if (onlyMissing) {
            const bool namesFile =
                record.name == kSettingTextures00 || record.name == kSettingTextures01 ||
                record.name == kSettingPlaces00 || record.name == kSettingPlaces01;
            const std::string named(record.written.begin(), record.written.end());
            if (!namesFile || access(named.c_str(), F_OK) == 0) {
                continue;
            }
        }
        RegistryValue now;
        // A setting that is gone, or that differs in type or bytes from what was written, now
        // belongs to the user and stays as it is.
        if (!RegistryReadValue(&key, record.name.c_str(), &now) || now.type != record.type ||
            now.data != record.written) {
            continue;  // changed since: the user's value now
        }
        // The old type and bytes go back as they were, and a value that did not exist before is
        // deleted. One failure makes the result 0, but the rest are still tried.
        if (record.existedBefore) {
            ok &=
                RegistrySetValue(&key, record.name.c_str(), record.typeBefore, record.before.data(),
                                 static_cast<uint32_t>(record.before.size()));
            if (out != nullptr) {
                std::fprintf(out, "Restored the setting %s\n", record.name.c_str());
            }
        } else {
            ok &= RegistryDeleteValue(&key, record.name.c_str());
            if (out != nullptr) {
                std::fprintf(out, "Removed the setting %s\n", record.name.c_str());
            }
        }
    }
    RegistryCloseKey(&key);
    return ok;
}

// Its result is not used; only the file settings whose file is missing are undone.
void SetupRestoreFileSettings(SetupSession* session) {
    SetupRestoreValues(session->manifest, true, nullptr);
}

std::vector<std::string> SetupInstalledNames() {
    std::vector<std::string> names = {kSetupLargePicture, "nocturo.desktop"};
    char count[16];
    SetupLoadString(kCarriedCountString, count, sizeof count);
    // The count comes from a string resource; text that is not a number gives no names beyond the
    // first two, and a name that loads empty is left out.
    for (int i = 0; i < std::atoi(count); ++i) {
        char name[259];
        if (SetupLoadString(kCarriedFirstNameString + i, name, sizeof name) > 0) {
            names.push_back(name);
        }
    }
    return names;
}

void SetupRemoveLeftovers(const SetupSession& session) {
    const std::vector<std::string> names = SetupInstalledNames();
    // session.folder already ends in '/', the other two get one here, and every installed name is
    // tried in all three folders.
    for (const std::string& folder :
         {session.folder, session.programFolder + "/", SetupUserUnitFolder() + "/"}) {
        for (const std::string& name : names) {
            RemoveReplaceLeftovers(folder + name);
        }
    }
}

int SetupPrepareSettings() {
    return SettingsCreateKey(kSettingsSubkey);
}

int SetupWriteSettings(SetupSession* session) {
    const std::string& folder = session->folder;
    int ok = 1;
    ok &= WriteText(session, kSettingTextures00, folder + kSetupLargePicture);
    ok &= WriteText(session, kSettingTextures01, folder + "moon_256x128.bmp");
    ok &= WriteText(session, kSettingPlaces00, folder + "town_en");
    ok &= WriteText(session, kSettingPlaces01, folder + "town_ru");
    // Any language offset other than English is written as Russian.
    const int32_t language = session->languageOffset == kSetupTextEnglish
                                 ? kSettingsLanguageEnglish
                                 : kSettingsLanguageRussian;
    // Spelled out byte by byte so the value is stored little-endian on any host.
    const uint8_t language_bytes[4] = {
        static_cast<uint8_t>(language), static_cast<uint8_t>(language >> 8),
        static_cast<uint8_t>(language >> 16), static_cast<uint8_t>(language >> 24)};
    ok &= WriteBinary(session, kSettingLanguage, language_bytes, 4);
    const uint8_t on = 1;
    ok &= WriteBinary(session, kSettingShowStar, &on, 1);
    ok &= WriteBinary(session, kSettingShowText, &on, 1);
    session->settingsResult = ok;
    return ok;
}

int SetupProgressStep(int count) {
    // For 3 files the step is (100 + 2) / 3 = 34, so the totals run 34, 68, 102, and the last
    // passes 100.
    return count > 0 ? (100 + count - 1) / count : 0;
}

int SetupCopyCarriedFiles(SetupSession* session, const SetupCopyHooks& hooks) {
    session->copyResult = 0;
    // The installation folder comes first; any folder SetupCreateFolder makes is noted in the
    // manifest, and the save follows at once.
    if (!SetupCreateFolder(session->folder, &session->manifest)) {
        std::fprintf(stderr, "setup_nocturo: cannot make the folder %s: %s\n",
                     session->folder.c_str(), std::strerror(errno));
        return 0;
    }
    // Noted at once, so that a run stopped from now on leaves nothing that
    // --uninstall does not know of.
    SetupManifestSave(SetupManifestPath(), &session->manifest);
    char count_text[16];
    SetupLoadString(kCarriedCountString, count_text, sizeof count_text);
    const int count = std::atoi(count_text);
    if (count <= 0) {
        session->copyResult = 1;
        return 1;
    }
    const int step = SetupProgressStep(count);
    int total = 0;
    for (int i = 0; i < count; ++i) {
        if (hooks.pause != nullptr) {
            hooks.pause(50);
        }
        CarriedFile carried;
        char name[259];
        // A missing resource or name stops the copy with no message, and copyResult stays 0.
        if (!SetupFindResource(kCarriedFirstResource + i, &carried) ||
            SetupLoadString(kCarriedFirstNameString + i, name, sizeof name) == 0) {
            return 0;
        }
        std::string path;
        unsigned mode = 0644;
        // The programs go where the user's programs are, the wallpaper's
        // units where the user's systemd finds them, the rest in the folder.
        const bool program = i == kCarriedSaver || i == kCarriedWallpaper;
        const bool unit = i == kCarriedWallpaperService || i == kCarriedWallpaperTimer;
        if (program || unit) {
            const std::string folder = program ? session->programFolder : SetupUserUnitFolder();
            const bool made = SetupCreateFolder(folder, &session->manifest);
            // Saved before `made` is checked, so ancestor folders made before a failure are still
            // recorded.
            SetupManifestSave(SetupManifestPath(), &session->manifest);
            if (!made) {
                std::fprintf(stderr, "setup_nocturo: cannot make the folder %s: %s\n",
                             folder.c_str(), std::strerror(errno));
                char message[400];
                SetupCannotWriteMessage(name, message, sizeof message);
                Report(hooks, message);
                return 0;
            }
            // The program and unit folders have no trailing '/', unlike session->folder, so only
            // this path adds a separator.
            path = folder + "/" + name;
            mode = program ? 0755 : 0644;
        } else {
            path = session->folder + name;
        }
        if (!SetupWriteFileAtomically(path, carried.data, carried.size, mode)) {
            std::fprintf(stderr, "setup_nocturo: cannot write %s: %s\n", path.c_str(),
                         std::strerror(errno));
            char message[400];
            SetupCannotWriteMessage(name, message, sizeof message);
            Report(hooks, message);
            return 0;
        }
        if (i == kCarriedSaver) {
            session->saverPath = path;
        }
        if (i != kCarriedPack) {  // the pack is gone once it is unpacked
            SetupManifestAddFile(&session->manifest, path, carried.data, carried.size);
        }
        total += step;
        if (hooks.progress != nullptr) {
            hooks.progress(hooks.context, total);
        }
    }
    session->copyResult = 1;
    return 1;
}

int SetupUnpackPicture(SetupSession* session, SetupUnpackControl* control) {
    const std::string pack = session->folder + kSetupPackName;
    const std::string bitmap = session->folder + kSetupLargePicture;
    // The temporary file sits in the installation folder, hidden by its leading dot, so the final
    // rename stays within one file system.
    std::string temporary = session->folder + "." + kSetupLargePicture + ".XXXXXX";
    // Cleared so that a failure which sets no errno is reported below as ENOSPC.
    errno = 0;
    const int fd = mkstemp(temporary.data());
    bool ok = fd >= 0;
    if (ok) {
        close(fd);
        UnpackResult result;
        const long written =
            PictureUnpackWithResult(pack.c_str(), temporary.c_str(), result, session->report);
        if (session->report != nullptr) {
            std::fflush(session->report);
        }
        // A pack whose check sum fails decodes into a damaged picture: that
        // is no picture to install.
        ok = written > 0 && result.crcMatches && !result.truncated && !result.stalled;
        if (ok) {
            const int sync = open(temporary.c_str(), O_RDONLY);
            // The data is synced through a fresh descriptor before the rename, and the mode is
            // widened to 0644 from the 0600 that mkstemp creates.
            ok = sync >= 0 && fsync(sync) == 0 && chmod(temporary.c_str(), 0644) == 0;
            if (sync >= 0) {
                close(sync);
            }
        }
    }
    // The pack is removed in every case, a Cancel included, before the lock is taken.
    unlink(pack.c_str());
    // The lock is held to the end, so a Cancel on the dialog's thread either lands before the
    // rename and discards the picture, or sees finished only once the picture is renamed and
    // recorded.
    std::lock_guard<std::mutex> hold(control->lock);
    if (control->cancelled) {
        ok = false;
    }
    if (ok) {
        ok = rename(temporary.c_str(), bitmap.c_str()) == 0;
    }
    if (!ok && !control->cancelled) {
        // The decoder's writes end in a short write on a full disk.
        const int error = errno != 0 ? errno : ENOSPC;
        std::fprintf(stderr, "setup_nocturo: cannot unpack the Moon picture into %s: %s\n",
                     session->folder.c_str(), std::strerror(error));
    }
    // The temporary file exists only when mkstemp succeeded, and after a successful rename it
    // already has its final name.
    if (!ok && fd >= 0) {
        unlink(temporary.c_str());
    }
    if (ok) {
        // The picture is recorded by reading it back; if that read fails the result is 0, though
        // the picture stays in place.
        ok = SetupManifestAddWrittenFile(&session->manifest, bitmap) == 1;
    }
    control->finished = true;
    session->unpackResult = ok ? 1 : 0;
    return session->unpackResult;
}
