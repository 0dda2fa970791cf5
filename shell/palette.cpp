/*
 * Builds and manages a logical palette for pixel formats of up to 8 colour bits, all through the
 * paletteServices table, which by default points to stubs that make nothing. SaverPaletteCreate
 * derives each entry from the format's bit counts and shifts and stores the record in
 * shellState->palette. SaverPaletteRealize selects and realises it. For windowed runs it first
 * flushes the system palette, and when static colours are managed it turns the interface colours
 * to black and white in the foreground and restores them in the background. The two message
 * handlers send activation and colour changes to WM_SS_REALIZE. SaverPaletteTearDown restores the
 * colours and frees the record.
 */
#include "shell/palette.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/registry_store.h"
#include "shell/shell_assert.h"
#include "shell/shell_state.h"
#include "shell/window_table.h"

namespace {

// Where nothing provides colour maps, nothing can be made or realised.
PaletteHandle NoDefault() {
    return 0;
}
int NoEntries(PaletteHandle, int, int, PALETTEENTRY*) {
    return 0;
}
PaletteHandle NoCreate(uint16_t, int, const PALETTEENTRY*) {
    return 0;
}
int NoDelete(PaletteHandle) {
    return 0;
}
PaletteHandle NoSelect(DeviceContext, PaletteHandle, int) {
    return 0;
}
int NoRealize(DeviceContext) {
    return -1;
}
uint32_t NoGetUse(DeviceContext) {
    return SYSPAL_ERROR;
}
uint32_t NoSetUse(DeviceContext, uint32_t) {
    return SYSPAL_ERROR;
}
COLORREF NoGetColour(int) {
    return 0;
}
int NoSetColours(int, const int*, const COLORREF*) {
    return 0;
}
void NoBroadcast() {}

// Positional: the order must follow the fields of PaletteServices. NoDelete fills a second slot of
// the same shape.
const PaletteServices kNoPaletteServices = {
    NoDefault, NoEntries, NoCreate, NoDelete,    NoSelect,     NoRealize,
    NoDelete,  NoGetUse,  NoSetUse, NoGetColour, NoSetColours, NoBroadcast,
};

const char kModule[] = "palette";

// Each ramp maps an n-bit channel value to an intensity, running from 0 at value 0 to 255 at the
// top value.
const uint8_t kRamp1[2] = {0, 255};
const uint8_t kRamp2[4] = {0, 116, 191, 255};
const uint8_t kRamp3[8] = {0, 63, 104, 139, 171, 200, 229, 255};

const COLORREF kWhite = PALETTERGB(255, 255, 255);
const COLORREF kBlack = PALETTERGB(0, 0, 0);

// Shared between take-over and give-back. gSysColorElements holds the element numbers 0 to
// gNumStaticColors-1, and gSavedColours holds the colours to put back.
int gSysColorElements[gNumStaticColors];
COLORREF gSavedColours[gNumStaticColors];
// The default palette's static colours, and for each one the index it was given in the 3-3-2
// palette.
PALETTEENTRY gStaticColours[kStaticColourCount];
int gStaticIndex[kStaticColourCount];

// The longest colour text read from the store, as the registry read allows.
constexpr uint32_t kColourValueMax = 64;

// The component intensity of palette index i for one channel.
uint8_t Component(uint32_t index, int bits, int shift) {
    if (bits < 1 || bits > 3) {
        SaverAssertFailed("nbits >= 1 && nbits <= 3", kModule);
    }
    // Extracts the channel's bits. Example: index 181, 3 bits at shift 3: 181 >> 3 is 22, and 22 &
    // 7 is 6, so the intensity is kRamp3[6].
    uint32_t value = (index >> shift) & ((1u << bits) - 1u);
    return SaverPaletteRamp(bits, value);
}

bool Is332(const PixelFormatDescription& f) {
    // Red in the low 3 bits, green in the next 3, blue in the top 2.
    return f.cRedBits == 3 && f.cRedShift == 0 && f.cGreenBits == 3 && f.cGreenShift == 3 &&
           f.cBlueBits == 2 && f.cBlueShift == 6;
}

bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

int Square(int v) {
    return v * v;
}

// Finds an entry of the 3-3-2 palette for each of the default palette's
// static colours: the first exact match where there is one, otherwise the
// nearest entry not yet taken.
void FitStaticColours(const std::vector<PALETTEENTRY>& pe332) {
    PaletteHandle hpalStock = paletteServices->getDefaultPalette();
    if (hpalStock == 0) {
        SaverAssertFailed("hpalStock != 0", kModule);
    }
    if (paletteServices->getPaletteEntries(hpalStock, 0, 0, nullptr) != kStaticColourCount) {
        SaverAssertFailed("GetPaletteEntries(hpalStock, 0, 0, 0) == 20", kModule);
    }
    paletteServices->getPaletteEntries(hpalStock, 0, kStaticColourCount, gStaticColours);

    bool matched[kStaticColourCount] = {};
    // taken keeps two static colours from landing on one palette entry. An exact match on an entry
    // already taken fails the assertion.
    bool taken[256] = {};
    for (int k = 0; k < kStaticColourCount; ++k) {
        for (int i = 0; i < 256; ++i) {
            if (SameColour(pe332[static_cast<size_t>(i)], gStaticColours[k])) {
                if (taken[i]) {
                    SaverAssertFailed("pe332->peFlags != 1", kModule);
                }
                matched[k] = true;
                taken[i] = true;
                gStaticIndex[k] = i;
                break;
            }
        }
    }
    for (int k = 0; k < kStaticColourCount; ++k) {
        if (matched[k]) {
            continue;
        }
        // The largest squared distance is 3 × 255² = 195075 (0x2FA03), so any free entry beats
        // this start value.
        int best = 0x30001;  // above the largest possible distance
        int bestIndex = 0;
        for (int i = 0; i < 256; ++i) {
            if (taken[i]) {
                continue;
            }
            const PALETTEENTRY& e = pe332[static_cast<size_t>(i)];
            int score = Square(e.peRed - gStaticColours[k].peRed) +
                        Square(e.peGreen - gStaticColours[k].peGreen) +
                        Square(e.peBlue - gStaticColours[k].peBlue);
            if (score < best) {
                best = score;
                bestIndex = i;
            }
        }
        // Nearest by squared RGB distance; on equal scores the lowest index wins, since only a
        // smaller score replaces the best.
        gStaticIndex[k] = bestIndex;
        taken[bestIndex] = true;
    }
}

// Builds the logical palette of the record's format; 0 when the platform
// cannot make it.
PaletteHandle BuildPalette(SaverPalette* pal) {
    const PixelFormatDescription& f = pal->format;
    // Only formats of up to 8 colour bits have a palette; a wider one would
    // ask for millions of entries, so none is made.
    if (f.cColorBits < 1 || f.cColorBits > 8) {
        return 0;
    }
    // Example: 8 colour bits give 1 << 8 = 256 entries.
    pal->entries = 1u << f.cColorBits;
    std::vector<PALETTEENTRY> entries(pal->entries);
    for (uint32_t i = 0; i < pal->entries; ++i) {
        PALETTEENTRY& e = entries[i];
        e.peRed = Component(i, f.cRedBits, f.cRedShift);
        e.peGreen = Component(i, f.cGreenBits, f.cGreenShift);
        e.peBlue = Component(i, f.cBlueBits, f.cBlueShift);
        // PC_NOCOLLAPSE asks GDI to give each entry its own system-palette slot rather than map it
        // onto an existing matching colour.
        e.peFlags = PC_NOCOLLAPSE;
    }
    if (pal->entries == 256) {
        if (pal->manageStatic) {
            // Black and white stay the system's own in the 3-3-2 layout.
            entries[0].peFlags = 0;
            entries[255].peFlags = 0;
        } else if (Is332(f)) {
            FitStaticColours(entries);
            for (int k = 0; k < kStaticColourCount; ++k) {
                PALETTEENTRY& e = entries[static_cast<size_t>(gStaticIndex[k])];
                e = gStaticColours[k];
                e.peFlags = 0;
            }
        }
    }
    // Returns 0 when the platform cannot make the palette, as with the default stubs.
    return paletteServices->createPalette(kLogPaletteVersion, static_cast<int>(pal->entries),
                                          entries.data());
}

// Empties the system palette, so that the next realisation maps every entry
// afresh instead of reusing what another program left there.
void FlushSystemPalette(SaverPalette* pal, DeviceContext dc) {
    if (pal->entries != 256) {
        return;
    }
    // Value-initialised entries are black. PC_RESERVED forces each one into a fresh system slot,
    // which pushes out what was there.
    std::vector<PALETTEENTRY> black(256);
    for (PALETTEENTRY& e : black) {
        e.peFlags = PC_RESERVED | PC_NOCOLLAPSE;
    }
    PaletteHandle flush = paletteServices->createPalette(kLogPaletteVersion, 256, black.data());
    if (flush == 0) {
        return;
    }
    PaletteHandle previous = paletteServices->selectPalette(dc, flush, 0);
    paletteServices->realizePalette(dc);
    // The palette selected before is put back before the flush palette is deleted, so the deleted
    // one is never left selected.
    if (previous != 0) {
        paletteServices->selectPalette(dc, previous, 0);
    }
    paletteServices->deletePalette(flush);
}

void InitElements() {
    for (int i = 0; i < gNumStaticColors; ++i) {
        gSysColorElements[i] = i;
    }
}

// Black and white for the whole interface, so that all other entries of the
// system palette are free for the saver.
bool TakeOverSystemColours(SaverPalette* pal, DeviceContext dc) {
    if (pal->coloursReplaced) {
        return true;
    }
    // The call returns the previous use. Anything but SYSPAL_STATIC (already no-static, or an
    // error) counts as failure, and nothing is saved or replaced.
    if (paletteServices->setSystemPaletteUse(dc, SYSPAL_NOSTATIC) != SYSPAL_STATIC) {
        return false;
    }
    InitElements();
    // The current colours are saved before replacement so that GiveBackSystemColours can restore
    // them.
    for (int i = 0; i < gNumStaticColors; ++i) {
        gSavedColours[i] = paletteServices->getSysColor(gSysColorElements[i]);
    }
    pal->coloursReplaced = true;
    paletteServices->setSysColors(gNumStaticColors, gSysColorElements, kSysColorReplacements);
    paletteServices->broadcastSysColorChange();
    return true;
}

// "R G B" as three decimal numbers separated by blanks, each cut to its low
// 8 bits. false when the text does not start with three numbers.
bool ParseColour(const char* text, COLORREF* colour) {
    // strtoll skips leading blanks, so any whitespace separates the numbers, and text after the
    // third number is ignored. Example: "300 0 0" gives red 300 & 0xFF = 44.
    long long parts[3];
    const char* p = text;
    for (long long& part : parts) {
        char* end = nullptr;
        part = std::strtoll(p, &end, 10);
        if (end == p) {
            return false;
        }
        p = end;
    }
    *colour = RGB(static_cast<uint8_t>(parts[0] & 0xFF), static_cast<uint8_t>(parts[1] & 0xFF),
                  static_cast<uint8_t>(parts[2] & 0xFF));
    return true;
}

// The user's own colours from the store; a value that is absent, not text,
// longer than a colour text can be or not three numbers keeps the colour
// saved at the take-over.
void ReadUserColours() {
    RegistryKey key;
    if (!RegistryOpenKey(kRegistryCurrentUser, "Control Panel\\Colors", kRegistryRead, &key)) {
        return;
    }
    for (int i = 0; i < gNumStaticColors; ++i) {
        char text[kColourValueMax + 1] = {};
        uint32_t type = kRegistryTypeNone;
        // size goes in as the buffer limit and comes back as the bytes read. The buffer holds one
        // byte more, so the terminator always fits.
        uint32_t size = kColourValueMax;
        if (!RegistryQueryValue(&key, kSysColorValueNames[i], &type, text, &size) ||
            type != kRegistryTypeString) {
            continue;
        }
        text[size < kColourValueMax ? size : kColourValueMax] = '\0';
        COLORREF colour = 0;
        if (ParseColour(text, &colour)) {
            gSavedColours[i] = colour;
        }
    }
    RegistryCloseKey(&key);
}

void GiveBackSystemColours(SaverPalette* pal, DeviceContext dc) {
    if (!pal->coloursReplaced) {
        return;
    }
    // Values from the user's store win over the colours saved at take-over.
    ReadUserColours();
    pal->coloursReplaced = false;
    // The static use is restored before the colours, and the broadcast comes after both.
    paletteServices->setSystemPaletteUse(dc, SYSPAL_STATIC);
    InitElements();
    paletteServices->setSysColors(gNumStaticColors, gSysColorElements, gSavedColours);
    paletteServices->broadcastSysColorChange();
}

SaverPalette* StatePalette() {
    // Null when no shell state exists, so the message handlers do nothing.
    return shellState != nullptr ? shellState->palette : nullptr;
}

SaverWindow* RecordOf(HWND hwnd) {
    return shellState != nullptr ? WindowTableFind(shellState, hwnd) : nullptr;
}

// Selects the palette and realises it: the result, or -1 when either fails.
int SelectAndRealize(PaletteHandle palette, DeviceContext dc, int background) {
    // selectPalette returns the palette it replaced, and 0 there means failure.
    if (paletteServices->selectPalette(dc, palette, background) == 0) {
        return -1;
    }
    return paletteServices->realizePalette(dc);
}

int UnrealizeSelectAndRealize(PaletteHandle palette, DeviceContext dc, int background) {
    // Both calls run even when the first fails; the palette is realised only when both succeed.
    bool unrealized = paletteServices->unrealizeObject(palette) != 0;
    bool selected = paletteServices->selectPalette(dc, palette, background) != 0;
    return unrealized && selected ? paletteServices->realizePalette(dc) : -1;
}

WPARAM Inactive() {
    // The background flag for WM_SS_REALIZE: 1 unless the shell state exists and is active.
    return shellState != nullptr && shellState->active ? 0 : 1;
}

}  // namespace

const PaletteServices* paletteServices = &kNoPaletteServices;

// Parallel to kSysColorReplacements and gSysColorElements: entry i names the stored value for
// system colour element i.
const char* const kSysColorValueNames[gNumStaticColors] = {
    "Scrollbar",     "Background",     "ActiveTitle",  "InactiveTitle", "Menu",
    "Window",        "WindowFrame",    "MenuText",     "WindowText",    "TitleText",
    "ActiveBorder",  "InactiveBorder", "AppWorkspace", "Hilight",       "HilightText",
    "ButtonFace",    "ButtonShadow",   "GrayText",     "ButtonText",    "InactiveTitleText",
    "ButtonHilight", "ButtonDkShadow", "ButtonLight",  "InfoText",      "InfoWindow",
};

const COLORREF kSysColorReplacements[gNumStaticColors] = {
    kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kBlack, kBlack,
    kWhite, kWhite, kWhite, kWhite, kBlack, kWhite, kWhite, kBlack, kBlack,
    kBlack, kBlack, kBlack, kBlack, kWhite, kBlack, kWhite,
};

uint8_t SaverPaletteRamp(int bits, uint32_t value) {
    switch (bits) {
        case 1:
            // The value is masked to the ramp's size, so no value reads past it; bit counts other
            // than 1 to 3 give 0.
            return kRamp1[value & 1u];
        case 2:
            return kRamp2[value & 3u];
        case 3:
            return kRamp3[value & 7u];
        default:
            return 0;
    }
}

// Points into the file's own arrays. They stay valid for the process and change on each fit or
// take-over.
const int* SaverPaletteStaticIndices() {
    return gStaticIndex;
}

const COLORREF* SaverPaletteSavedColours() {
    return gSavedColours;
}

SaverPalette* SaverPaletteCreate(DeviceContext dc, const PixelFormatDescription& format,
                                 bool fullScreen) {
    // nothrow: a failed allocation returns null instead of throwing.
    auto* pal = new (std::nothrow) SaverPalette;
    if (pal == nullptr) {
        return nullptr;
    }
    pal->fullScreen = fullScreen;
    // Full screen, or a format that needs the system palette, puts the static colours under this
    // code's control.
    pal->manageStatic = fullScreen || (format.dwFlags & PFD_NEED_SYSTEM_PALETTE) != 0;
    // Only windowed runs flush the system palette before their first realisation.
    pal->needsFlush = !fullScreen;
    pal->coloursReplaced = false;
    pal->format = format;
    if (pal->manageStatic) {
        // Kept to restore on deactivation and at tear-down.
        pal->savedPaletteUse = paletteServices->getSystemPaletteUse(dc);
    }
    pal->palette = BuildPalette(pal);
    if (pal->palette == 0) {
        // A palette of 0 (too many colour bits, or the platform failing) is reported through
        // SaverAssertFailed.
        SaverAssertFailed("hPal", kModule);
    }
    return pal;
}

int SaverPaletteRealize(SaverPalette* pal, HWND hwnd, DeviceContext dc, bool background) {
    pal->window = hwnd;
    pal->dc = dc;
    int bg = background ? 1 : 0;
    // Full screen always forces no-static use, selects and realises, and reports 1 without
    // checking either call.
    if (pal->fullScreen) {
        paletteServices->setSystemPaletteUse(dc, SYSPAL_NOSTATIC);
        paletteServices->selectPalette(dc, pal->palette, bg);
        paletteServices->realizePalette(dc);
        return 1;
    }
    if (pal->needsFlush) {
        FlushSystemPalette(pal, dc);
        pal->needsFlush = false;
    }
    // Without static management the palette is always realised as foreground; the background flag
    // is ignored.
    if (!pal->manageStatic) {
        return SelectAndRealize(pal->palette, dc, 0);
    }
    if (background) {
        GiveBackSystemColours(pal, dc);
        return UnrealizeSelectAndRealize(pal->palette, dc, 1);
    }
    // In the foreground the colours are taken over when possible; if that fails, the palette is
    // still realised, but as background.
    if (TakeOverSystemColours(pal, dc)) {
        return UnrealizeSelectAndRealize(pal->palette, dc, 0);
    }
    return UnrealizeSelectAndRealize(pal->palette, dc, 1);
}

LRESULT SaverPaletteFullScreenMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    SaverPalette* pal = StatePalette();
    SaverWindow* record = RecordOf(hwnd);
    if (pal == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_ACTIVATE:
            // A nonzero wParam means the window is becoming active: no-static use then, the saved
            // use otherwise.
            if (pal->manageStatic && record != nullptr) {
                paletteServices->setSystemPaletteUse(
                    record->dc, wParam != 0 ? SYSPAL_NOSTATIC : pal->savedPaletteUse);
            }
            SendMessageA(hwnd, WM_SS_REALIZE, wParam, 0);
            return 0;
        case WM_SS_REALIZE:
            // The palette stays selected from the first realisation.
            if (record != nullptr && record->dc != 0) {
                paletteServices->unrealizeObject(pal->palette);
                paletteServices->realizePalette(record->dc);
            }
            return 0;
        default:
            return 0;
    }
}

LRESULT SaverPaletteWindowedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    SaverPalette* pal = StatePalette();
    if (pal == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_ACTIVATE:
            // Realised as background unless the saver is active.
            SendMessageA(hwnd, WM_SS_REALIZE, Inactive(), 0);
            return 0;
        case WM_SYSCOLORCHANGE: {
            // The record takes the new handle even when the build failed, and
            // is then without a palette until a later rebuild works.
            PaletteHandle fresh = BuildPalette(pal);
            if (fresh != 0) {
                if (pal->palette != 0) {
                    paletteServices->deletePalette(pal->palette);
                }
                // A rebuilt palette gets a fresh flush so its new entries map anew.
                pal->needsFlush = true;
            }
            pal->palette = fresh;
            SendMessageA(hwnd, WM_SS_REALIZE, Inactive(), 0);
            return 0;
        }
        case WM_QUERYNEWPALETTE:
            // A preview realises when asked and returns 0; other modes return 1 without realising
            // here.
            if (shellState != nullptr && shellState->mode == RUN_PREVIEW) {
                SendMessageA(hwnd, WM_SS_REALIZE, Inactive(), 0);
                return 0;
            }
            return 1;
        case WM_PALETTECHANGED:
            // wParam is the window that changed the palette. A change this window caused, or any
            // change while active, is ignored so its own realisation does not trigger another.
            if (static_cast<HWND>(wParam) == hwnd ||
                (shellState != nullptr && shellState->active)) {
                return 0;
            }
            SendMessageA(hwnd, WM_SS_REALIZE, 1, 0);
            return 0;
        case WM_SS_REALIZE: {
            SaverWindow* record = RecordOf(hwnd);
            // Nothing is realised until the window has a GL context and a dc.
            if (record != nullptr && record->glContext != 0) {
                SaverPaletteRealize(pal, record->hwnd, record->dc, wParam != 0);
            }
            return 0;
        }
        default:
            return 0;
    }
}

void SaverPaletteTearDown(DeviceContext glWindowDc) {
    SaverPalette* pal = StatePalette();
    if (pal == nullptr) {
        return;
    }
    pal->dc = glWindowDc;
    // Colours still taken over (the window closed while in the foreground)
    // go back too: otherwise the desktop would stay black and white.
    GiveBackSystemColours(pal, glWindowDc);
    if (pal->manageStatic) {
        // A saved use of 0 is not restored; the broadcast still follows.
        if (pal->savedPaletteUse != 0) {
            paletteServices->setSystemPaletteUse(glWindowDc, pal->savedPaletteUse);
        }
        paletteServices->broadcastSysColorChange();
    }
    if (pal->palette != 0) {
        PaletteHandle stock = paletteServices->getDefaultPalette();
        if (stock != 0) {
            // The stock palette is selected first so the saver's palette is not selected in the dc
            // when it is deleted.
            paletteServices->selectPalette(glWindowDc, stock, 1);
        }
        paletteServices->deletePalette(pal->palette);
    }
    delete pal;
    // StatePalette returned non-null, so shellState is non-null here, and the record is cleared
    // after it is freed.
    shellState->palette = nullptr;
}

void SaverPaletteResetForTests() {
    for (COLORREF& c : gSavedColours) {
        c = 0;
    }
    for (int& i : gStaticIndex) {
        i = 0;
    }
    // Back to the stub table, so palette calls make nothing until a platform installs its own.
    paletteServices = &kNoPaletteServices;
}
