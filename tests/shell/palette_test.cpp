/*
 * Tests the shell's palette handling against the fake platform and a fake palette device. Each
 * case sets the shell up as a preview, test window or full-screen run on a display whose only
 * pixel format needs a palette. It then checks the entries the palette was created with, the
 * palette calls recorded in device.calls, the system palette use and the 25 interface colours.
 * Helpers give the colour a format's ramps assign to each index and check how the 20 static
 * colours are fitted into a 3-3-2 palette. Tests with several cases call TearDown and SetUp
 * between them so each case starts from fresh fakes and an empty store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry_store.h"
#include "platform/timers.h"
#include "shell/glscrnsv.h"
#include "shell/palette.h"
#include "shell/sswindow.h"
#include "shell/sswproc.h"
#include "tests/shell/fake_palette.h"
#include "tests/shell/fake_platform.h"
#include "tests/shell/fake_scene.h"
#include "tests/support/temporary_store.h"

namespace {

// The intensities of a component of 1, 2 and 3 bits.
const std::vector<std::vector<int>> kRamps = {
    {}, {0, 255}, {0, 116, 191, 255}, {0, 63, 104, 139, 171, 200, 229, 255}};

// The entries the standard static colours take in a 3-3-2 palette.
const std::vector<int> kStandardIndices = {0,   3,   24, 27, 64, 67, 88,  173, 181, 236,
                                           247, 164, 91, 7,  56, 63, 192, 199, 248, 255};

// Every format built here asks for a palette on top of GL, window drawing and double buffering.
constexpr uint32_t kGlPalette =
    PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER | PFD_NEED_PALETTE;

// Builds an RGBA format whose colour bits are the sum of the component bits. For example,
// Format332 gives 8 bits with red in bits 0–2, green in bits 3–5 and blue in bits 6–7.
PixelFormatDescription Format(int rBits, int rShift, int gBits, int gShift, int bBits, int bShift,
                              uint32_t extraFlags = 0) {
    PixelFormatDescription f;
    f.dwFlags = kGlPalette | extraFlags;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = rBits + gBits + bBits;
    f.cDepthBits = 16;
    f.cRedBits = rBits;
    f.cRedShift = rShift;
    f.cGreenBits = gBits;
    f.cGreenShift = gShift;
    f.cBlueBits = bBits;
    f.cBlueShift = bShift;
    return f;
}

PixelFormatDescription Format332(uint32_t extraFlags = 0) {
    return Format(3, 0, 3, 3, 2, 6, extraFlags);
}

// The colour the format's ramps give palette index i.
PALETTEENTRY RampColour(const PixelFormatDescription& f, int i) {
    // Masks the component's field out of the index and looks it up in the ramp of that width; only
    // widths of 1 to 3 bits have ramps. For example, in 3-3-2, index 173 gives red 173&7=5 (200),
    // green (173>>3)&7=5 (200) and blue (173>>6)&3=2 (191).
    auto part = [i](int bits, int shift) {
        return static_cast<uint8_t>(kRamps[static_cast<size_t>(bits)]
                                          [static_cast<size_t>((i >> shift) & ((1 << bits) - 1))]);
    };
    return PALETTEENTRY{part(f.cRedBits, f.cRedShift), part(f.cGreenBits, f.cGreenShift),
                        part(f.cBlueBits, f.cBlueShift), 0};
}

bool SameColour(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

// Squared RGB distance, ignoring flags; for example, (63,0,0) against black is 3969.
int Distance(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    int r = a.peRed - b.peRed, g = a.peGreen - b.peGreen, bl = a.peBlue - b.peBlue;
    return r * r + g * g + bl * bl;
}

// Checks the fitting against its rule: an exact match takes the first entry
// of its colour; every other static colour takes the nearest entry that no
// exact match and no earlier static colour took, the lowest index on a tie.
void ExpectFittedByTheRule(const std::vector<PALETTEENTRY>& stock, const std::vector<int>& index) {
    // The rule is checked against the 3-3-2 ramps only.
    PixelFormatDescription f = Format332();
    std::vector<bool> exact(20, false);
    // An exact match must sit at the lowest index of that colour, which is the first one this loop
    // finds.
    for (size_t k = 0; k < 20; ++k) {
        for (int i = 0; i < 256; ++i) {
            if (SameColour(RampColour(f, i), stock[k])) {
                exact[k] = true;
                EXPECT_EQ(index[k], i) << "static colour " << k << " matches exactly";
                break;
            }
        }
    }
    // Exact matches are marked before any nearest fitting starts, so no nearest colour may take
    // them.
    std::vector<bool> taken(256, false);
    for (size_t k = 0; k < 20; ++k) {
        if (exact[k]) {
            taken[static_cast<size_t>(index[k])] = true;
        }
    }
    // The other colours are checked in order: each chosen entry must be free, and every other free
    // entry must be farther away, or equally far at a higher index.
    for (size_t k = 0; k < 20; ++k) {
        if (exact[k]) {
            continue;
        }
        int chosen = index[k];
        ASSERT_FALSE(taken[static_cast<size_t>(chosen)]) << "static colour " << k;
        int d = Distance(RampColour(f, chosen), stock[k]);
        for (int j = 0; j < 256; ++j) {
            if (taken[static_cast<size_t>(j)] || j == chosen) {
                continue;
            }
            int dj = Distance(RampColour(f, j), stock[k]);
            EXPECT_TRUE(dj > d || (dj == d && j > chosen))
                << "static colour " << k << ": entry " << j << " is nearer than " << chosen;
        }
        // Marked so that later static colours may not reuse this entry.
        taken[static_cast<size_t>(chosen)] = true;
    }
}

// Reads the 20 static indices the palette code last fitted.
std::vector<int> StaticIndices() {
    const int* p = SaverPaletteStaticIndices();
    return std::vector<int>(p, p + 20);
}

// A run set up as the shell does it on a display of 256 colours, up to a
// started GL context, with the settings in a temporary store.
class PaletteTest : public TemporaryStore {
  protected:
    ShellState state;
    HWND hwnd = 0;

    void SetUp() override {
        TemporaryStore::SetUp();
        // State is reset here because the case loops call SetUp again on the same fixture.
        state = ShellState{};
        hwnd = 0;
        ResetFakePlatform();
        ResetFakeScene();
        ResetFakePalette();
        unsetenv("XSCREENSAVER_WINDOW");
        // Pixel-format waits become no-ops during the test; TearDown puts Sleep back.
        saverPixelFormatWait = [](uint32_t) {};
    }
    void TearDown() override {
        // shellState may be null, or may have no window, when a case never reached Start.
        if (shellState != nullptr && shellState->mainWindow != nullptr) {
            DestroyWindow(shellState->mainWindow->hwnd);
        }
        SaverResetForTests();
        SaverPaletteResetForTests();
        saverPixelFormatWait = Sleep;
        MessageReset();
        TemporaryStore::TearDown();
    }
    void Start(RunMode mode, const PixelFormatDescription& format) {
        // The one format is also the device depth, so an 8-bit format makes a 256-colour display.
        fake.formats = {format};
        fake.colourDepth = format.cColorBits;
        // Makes handle 321 a known window so the preview parent passes IsWindow.
        fake.existing.push_back(321);
        state.mode = mode;
        state.previewParent = mode == RUN_PREVIEW ? 321 : 0;
        shellState = &state;
        state.options = SaverConfigure();
        state.glRequestFlags = GL_REQUEST_DOUBLE_BUFFER | GL_REQUEST_DEPTH_16;
        bool other = false;
        ASSERT_EQ(SaverCreateMainWindow(&state, &other), 1);
        state.glWindow = state.mainWindow;
        state.glWindow->glConfig = &state.glRequestFlags;
        hwnd = state.mainWindow->hwnd;
        // A preview starts inactive; test window and full-screen runs start active.
        state.active = mode != RUN_PREVIEW;
        // The GL context must exist after this paint and the dispatch of whatever it queued.
        SendMessageA(hwnd, WM_PAINT, 0, 0);
        DispatchPending();
        ASSERT_NE(state.mainWindow->glContext, 0u);
    }
    PaletteHandle Palette() const { return state.palette != nullptr ? state.palette->palette : 0; }
    // The palette handle as text, in the form the device writes into its call strings.
    std::string P() const { return std::to_string(Palette()); }
    // Writes one value under Control Panel\Colors of the current user in the temporary store.
    void WriteColour(const char* name, uint32_t type, const std::string& bytes) {
        RegistryKey root, key;
        ASSERT_EQ(RegistryOpenKey(kRegistryCurrentUser, "", kRegistryWrite, &root), 1);
        ASSERT_EQ(RegistryCreateKey(&root, "Control Panel\\Colors", kRegistryWrite, &key), 1);
        ASSERT_EQ(
            RegistrySetValue(&key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size())),
            1);
    }
};

TEST_F(PaletteTest, ThreeThreeTwoPaletteHoldsTheRampsAndTheStaticColours) {
    ASSERT_NO_FATAL_FAILURE(Start(RUN_PREVIEW, Format332()));
    ASSERT_NE(state.palette, nullptr);
    // A preview leaves the static colours to the system and fits them into the palette.
    EXPECT_FALSE(state.palette->manageStatic);
    EXPECT_EQ(state.palette->entries, 256u);
    const std::vector<PALETTEENTRY>& e = CreatedEntries(Palette());
    ASSERT_EQ(e.size(), 256u);

    EXPECT_EQ(StaticIndices(), kStandardIndices);
    std::vector<int> staticAt(256, -1);
    for (size_t k = 0; k < 20; ++k) {
        staticAt[static_cast<size_t>(kStandardIndices[k])] = static_cast<int>(k);
    }
    PixelFormatDescription f = Format332();
    for (int i = 0; i < 256; ++i) {
        int k = staticAt[static_cast<size_t>(i)];
        const PALETTEENTRY& got = e[static_cast<size_t>(i)];
        // Static colours are stored with no flags; ramp entries carry PC_NOCOLLAPSE.
        if (k >= 0) {
            EXPECT_TRUE(SameColour(got, kStandardStaticColours[k])) << "entry " << i;
            EXPECT_EQ(got.peFlags, 0) << "entry " << i;
        } else {
            EXPECT_TRUE(SameColour(got, RampColour(f, i))) << "entry " << i;
            EXPECT_EQ(got.peFlags, PC_NOCOLLAPSE) << "entry " << i;
        }
    }
    // Black, the six primaries and secondaries and white are in the ramps.
    for (int k : {0, 13, 14, 15, 16, 17, 18, 19}) {
        EXPECT_TRUE(SameColour(RampColour(f, kStandardIndices[static_cast<size_t>(k)]),
                               kStandardStaticColours[k]))
            << "static colour " << k;
    }
    ExpectFittedByTheRule(device.stock, StaticIndices());
}

TEST_F(PaletteTest, FittingFollowsTheRuleForAnyDefaultPalette) {
    // Exact matches are placed before any nearest one, a taken entry is
    // never given twice, and equal distances go to the lower index.
    device.stock = {{2, 2, 2, 0}, {1, 1, 1, 0}, {0, 0, 0, 0}};
    device.stock.insert(device.stock.end(), kStandardStaticColours + 3,
                        kStandardStaticColours + 20);
    // The changed stock has near-black greys first. Entry 1 (63,0,0) and entry 8 (0,63,0) are both
    // at distance 3729 from (2,2,2). After that, (1,1,1) reaches 3846 only at entry 8.
    ASSERT_NO_FATAL_FAILURE(Start(RUN_PREVIEW, Format332()));
    std::vector<int> index = StaticIndices();
    EXPECT_EQ(index[2], 0);  // black, exactly
    EXPECT_EQ(index[0], 1);  // (63,0,0) and (0,63,0) tie; the lower index wins
    EXPECT_EQ(index[1], 8);  // entry 1 is taken: (0,63,0)
    // Sorting and searching for neighbours proves that no entry was given to two static colours.
    std::vector<int> sorted = index;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    ExpectFittedByTheRule(device.stock, index);
    const std::vector<PALETTEENTRY>& e = CreatedEntries(Palette());
    for (size_t k = 0; k < 20; ++k) {
        // The created palette holds each stock colour itself at its fitted index.
        EXPECT_TRUE(SameColour(e[static_cast<size_t>(index[k])], device.stock[k]));
    }
}

TEST_F(PaletteTest, FormatsOfOtherLayoutsGetRampsOnly) {
    struct Case {
        const char* what;
        PixelFormatDescription format;
    };
    const Case cases[] = {
        {"4 bits, 1-2-1", Format(1, 0, 2, 1, 1, 3)},
        {"16 colours, blue low", Format(1, 3, 1, 2, 2, 0)},
        {"8 colours, 1-1-1", Format(1, 0, 1, 1, 1, 2)},
        {"64 colours, 2-2-2", Format(2, 0, 2, 2, 2, 4)},
        {"256 colours, 2-3-3", Format(2, 0, 3, 2, 3, 5)},
    };
    // Each layout gets 2^colour-bits entries, all ramp colours with PC_NOCOLLAPSE, and no static
    // colours fitted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(RUN_PREVIEW, c.format));
        ASSERT_NE(state.palette, nullptr);
        uint32_t n = 1u << c.format.cColorBits;
        EXPECT_EQ(state.palette->entries, n);
        const std::vector<PALETTEENTRY>& e = CreatedEntries(Palette());
        ASSERT_EQ(e.size(), n);
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_TRUE(SameColour(e[i], RampColour(c.format, static_cast<int>(i)))) << i;
            EXPECT_EQ(e[i].peFlags, PC_NOCOLLAPSE) << i;
        }
        // Only a palette of 256 entries flushes the system palette first.
        const size_t created = static_cast<size_t>(
            std::count_if(device.calls.begin(), device.calls.end(),
                          [](const std::string& s) { return s.rfind("create", 0) == 0; }));
        EXPECT_EQ(created, n == 256 ? 2u : 1u);
        EXPECT_EQ(device.selected, Palette());
    }
}

TEST_F(PaletteTest, ImpossiblePalettesStopTheProgram) {
    struct Case {
        const char* what;
        PixelFormatDescription format;
        // Runs after SetUp has reset the device, to break the fake before Start.
        void (*prepare)();
        const char* assertion;
    };
    const Case cases[] = {
        {"4-bit component", Format(4, 0, 2, 4, 2, 6), nullptr, "nbits >= 1 && nbits <= 3"},
        {"missing component", Format(4, 0, 4, 4, 0, 0), nullptr, "nbits >= 1 && nbits <= 3"},
        {"no default palette", Format332(), [] { device.noStock = true; }, "hpalStock != 0"},
        {"19 static colours", Format332(), [] { device.stock.pop_back(); },
         "GetPaletteEntries\\(hpalStock, 0, 0, 0\\) == 20"},
        {"the same static colour twice", Format332(), [] { device.stock[19] = device.stock[0]; },
         "pe332->peFlags != 1"},
        {"no palette made", Format332(), [] { device.failCreate = true; }, "hPal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (c.prepare != nullptr) {
            c.prepare();
        }
        // Start runs in a death-test child, and its assertion message must match the case's
        // pattern; parentheses are escaped for the regular expression.
        EXPECT_DEATH(Start(RUN_PREVIEW, c.format), c.assertion);
    }
}

TEST_F(PaletteTest, RealisedBeforeTheContextIsMade) {
    // Static so the captureless lambda can write it. It starts true, so the test fails if the
    // palette is never realised.
    static bool contextMade;
    contextMade = true;
    device.onRealize = [] {
        // Records whether the context was already created when the palette is realised.
        contextMade =
            std::find(fake.calls.begin(), fake.calls.end(), "createContext") != fake.calls.end();
    };
    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, Format332()));
    EXPECT_FALSE(contextMade);
    EXPECT_EQ(state.palette->messageHandler, SaverPaletteWindowedMessage);
}

// Full screen: the whole palette but black and white is the saver's; the
// system palette use follows activation; the interface colours stay.
TEST_F(PaletteTest, FullScreenSwitchesThePaletteUseAndNeverTheColours) {
    ASSERT_NO_FATAL_FAILURE(Start(RUN_FULL_SCREEN, Format332()));
    ASSERT_NE(state.palette, nullptr);
    EXPECT_TRUE(state.palette->manageStatic);
    EXPECT_EQ(state.palette->messageHandler, SaverPaletteFullScreenMessage);
    const std::vector<PALETTEENTRY>& e = CreatedEntries(Palette());
    ASSERT_EQ(e.size(), 256u);
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_TRUE(SameColour(e[i], RampColour(Format332(), static_cast<int>(i)))) << i;
        // Full screen hands every entry except 0 and 255 to the saver.
        EXPECT_EQ(e[i].peFlags, i == 0 || i == 255 ? 0 : PC_NOCOLLAPSE) << i;
    }
    EXPECT_EQ(device.systemPaletteUse, SYSPAL_NOSTATIC);
    // The palette is created, static use is switched off, and the palette is selected and
    // realised, with no other palette call at start-up.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"create 256", "use 2",
                                                      "select " + P() + " foreground", "realize"}));

    struct Step {
        UINT message;
        WPARAM wParam;
        uint32_t use;  // the system palette use afterwards
        std::vector<std::string> calls;
    };
    // Deactivation gives static use back and activation takes it again, each followed by a fresh
    // realisation. The colour and palette messages cause no calls, and WM_SS_REALIZE only realises
    // again.
    const std::vector<Step> steps = {
        {WM_ACTIVATE, WA_INACTIVE, SYSPAL_STATIC, {"use 1", "unrealize " + P(), "realize"}},
        {WM_ACTIVATE, WA_ACTIVE, SYSPAL_NOSTATIC, {"use 2", "unrealize " + P(), "realize"}},
        {WM_SYSCOLORCHANGE, 0, SYSPAL_NOSTATIC, {}},
        {WM_QUERYNEWPALETTE, 0, SYSPAL_NOSTATIC, {}},
        {WM_PALETTECHANGED, 999, SYSPAL_NOSTATIC, {}},
        {WM_SS_REALIZE, 0, SYSPAL_NOSTATIC, {"unrealize " + P(), "realize"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        device.calls.clear();
        EXPECT_EQ(SendMessageA(hwnd, s.message, s.wParam, 0), 0);
        EXPECT_EQ(device.systemPaletteUse, s.use);
        EXPECT_EQ(device.calls, s.calls);
    }
    // The interface colours stay the user's throughout, because full screen never replaces them.
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(device.colours[i], FakeUserColour(i));
    }

    PaletteHandle palette = Palette();
    device.calls.clear();
    DestroyWindow(hwnd);
    // On destruction, static use comes back and the change is broadcast. The stock palette is
    // selected before the saver's palette is deleted.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"use 1", "broadcast", "select stock background",
                                        "delete " + std::to_string(palette)}));
    EXPECT_EQ(state.palette, nullptr);
    EXPECT_TRUE(device.palettes.empty());
}

// Windowed: the answers to activation and the two palette messages.
TEST_F(PaletteTest, WindowedHandlerAnswers) {
    struct Case {
        const char* what;
        RunMode mode;
        uint32_t formatFlags;
        int activeBefore;
        UINT message;
        WPARAM wParam;  // kSelf: the saver window
        LRESULT result;
        std::vector<std::string> calls;  // "P" stands for the palette
    };
    // kSelf is a marker that the loop swaps for the saver window's handle.
    constexpr WPARAM kSelf = ~WPARAM{0};
    const std::vector<Case> cases = {
        {"activation realises in the foreground",
         RUN_TEST_WINDOW,
         0,
         0,
         WM_ACTIVATE,
         WA_ACTIVE,
         0,
         {"select P foreground", "realize"}},
        {"without system palette the background is foreground too",
         RUN_TEST_WINDOW,
         0,
         1,
         WM_ACTIVATE,
         WA_INACTIVE,
         0,
         {"select P foreground", "realize"}},
        {"deactivation with the system palette realises in the background",
         RUN_TEST_WINDOW,
         PFD_NEED_SYSTEM_PALETTE,
         1,
         WM_ACTIVATE,
         WA_INACTIVE,
         0,
         {"use 1", "set colours 25", "broadcast", "unrealize P", "select P background", "realize"}},
        {"the test window does not answer for a new palette",
         RUN_TEST_WINDOW,
         0,
         1,
         WM_QUERYNEWPALETTE,
         0,
         1,
         {}},
        {"the preview realises for a new palette",
         RUN_PREVIEW,
         0,
         0,
         WM_QUERYNEWPALETTE,
         0,
         0,
         {"select P foreground", "realize"}},
        {"its own palette change is ignored",
         RUN_TEST_WINDOW,
         PFD_NEED_SYSTEM_PALETTE,
         0,
         WM_PALETTECHANGED,
         kSelf,
         0,
         {}},
        {"another's change while active is ignored",
         RUN_TEST_WINDOW,
         0,
         1,
         WM_PALETTECHANGED,
         999,
         0,
         {}},
        {"another's change while inactive realises in the background",
         RUN_TEST_WINDOW,
         PFD_NEED_SYSTEM_PALETTE,
         0,
         WM_PALETTECHANGED,
         999,
         0,
         {"use 1", "set colours 25", "broadcast", "unrealize P", "select P background", "realize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(c.mode, Format332(c.formatFlags)));
        // Sets the activation state the handler sees before the message arrives.
        state.active = c.activeBefore;
        device.calls.clear();
        WPARAM wParam = c.wParam == kSelf ? hwnd : c.wParam;
        EXPECT_EQ(SendMessageA(hwnd, c.message, wParam, 0), c.result);
        std::vector<std::string> expected;
        for (std::string s : c.calls) {
            // Replaces the placeholder letter after the first space-P with the palette handle, so
            // "unrealize P" becomes "unrealize " followed by P().
            size_t at = s.find(" P");
            if (at != std::string::npos) {
                s.replace(at + 1, 1, P());
            }
            expected.push_back(s);
        }
        EXPECT_EQ(device.calls, expected);
    }
}

TEST_F(PaletteTest, TrueColourDisplayMakesNoPalette) {
    PixelFormatDescription f = Format332();
    // Without PFD_NEED_PALETTE and with 24 colour bits, the format needs no palette.
    f.dwFlags &= ~PFD_NEED_PALETTE;
    f.cColorBits = 24;
    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, f));
    EXPECT_EQ(state.palette, nullptr);
    for (UINT m :
         {WM_ACTIVATE, WM_SYSCOLORCHANGE, WM_QUERYNEWPALETTE, WM_PALETTECHANGED, WM_SS_REALIZE}) {
        EXPECT_EQ(SendMessageA(hwnd, m, 1, 0), 0) << m;
    }
    DestroyWindow(hwnd);
    // The whole run, including destruction, must leave the palette device untouched.
    EXPECT_TRUE(device.calls.empty());
}

// The system palette is emptied once before the first realisation and again
// after every rebuild, never in between.
TEST_F(PaletteTest, FlushesBeforeTheFirstRealisationAndAfterEachRebuild) {
    auto flushes = [] {
        // A flush is a palette of 256 black reserved entries, selected in the
        // foreground, realised and thrown away.
        std::vector<PaletteHandle> found;
        // Scans every palette ever created, so flush palettes that were already deleted are still
        // found.
        for (PaletteHandle h : device.created) {
            const std::vector<PALETTEENTRY>& e = CreatedEntries(h);
            bool black = e.size() == 256 && std::all_of(e.begin(), e.end(), [](auto p) {
                             return p.peRed == 0 && p.peGreen == 0 && p.peBlue == 0 &&
                                    p.peFlags == (PC_RESERVED | PC_NOCOLLAPSE);
                         });
            if (black) {
                found.push_back(h);
            }
        }
        return found;
    };
    ASSERT_NO_FATAL_FAILURE(Start(RUN_PREVIEW, Format332()));
    ASSERT_EQ(flushes().size(), 1u);
    std::string first = std::to_string(flushes()[0]);
    // The first recorded call is left out. The rest show the flush palette created, realised in
    // the foreground, replaced by the stock palette and deleted before the saver's palette is
    // selected and realised.
    std::vector<std::string> startCalls(device.calls.begin() + 1, device.calls.end());
    EXPECT_EQ(startCalls,
              (std::vector<std::string>{"create 256", "select " + first + " foreground", "realize",
                                        "select stock foreground", "delete " + first,
                                        "select " + P() + " foreground", "realize"}));

    // Activation changes do not flush again.
    SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(flushes().size(), 1u);

    PaletteHandle old = Palette();
    device.calls.clear();
    // A colour change rebuilds the palette: the old one is deleted before the flush is selected,
    // and the flush is deleted before the new palette is selected.
    SendMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    ASSERT_EQ(flushes().size(), 2u);
    std::string second = std::to_string(flushes()[1]);
    EXPECT_NE(Palette(), old);
    EXPECT_EQ(device.palettes.count(old), 0u);  // the old palette is deleted
    auto at = [](const std::string& call) {
        return std::find(device.calls.begin(), device.calls.end(), call) - device.calls.begin();
    };
    EXPECT_LT(at("delete " + std::to_string(old)), at("select " + second + " foreground"));
    EXPECT_LT(at("delete " + second), at("select " + P() + " foreground"));
    EXPECT_EQ(device.selected, Palette());

    // A rebuild that cannot make a palette leaves none; realising fails
    // until a later rebuild works.
    device.failCreate = true;
    SendMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(Palette(), 0u);
    EXPECT_EQ(SaverPaletteRealize(state.palette, hwnd, hwnd, false), -1);
    device.failCreate = false;
    SendMessageA(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_NE(Palette(), 0u);
    // Once a palette exists again, realising it returns 256.
    EXPECT_EQ(SaverPaletteRealize(state.palette, hwnd, hwnd, false), 256);
}

void ExpectReplaced() {
    // White and black, palette-relative, as the table of elements gives them.
    const std::vector<int> white = {0, 3, 4, 5, 9, 10, 11, 12, 14, 15, 22, 24};
    for (int i = 0; i < 25; ++i) {
        bool isWhite = std::find(white.begin(), white.end(), i) != white.end();
        // 0x02 in the top byte marks a palette-relative colour; the listed elements become white
        // and every other element black.
        EXPECT_EQ(device.colours[i], isWhite ? 0x02FFFFFFu : 0x02000000u) << "element " << i;
    }
}

// A test window whose format needs the system palette takes the interface
// colours over in the foreground and gives them back in the background.
TEST_F(PaletteTest, TakeOverAndGiveBackLeaveEveryElementAsItWas) {
    // A test window whose format needs the system palette manages the static entries and replaces
    // the interface colours while it is in the foreground.
    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, Format332(PFD_NEED_SYSTEM_PALETTE)));
    ASSERT_TRUE(state.palette->manageStatic);
    EXPECT_TRUE(state.palette->coloursReplaced);
    EXPECT_EQ(device.systemPaletteUse, SYSPAL_NOSTATIC);
    EXPECT_FALSE(device.selectedBackground);
    ExpectReplaced();
    // Entries 0 and 255 stay the system's; no static colours are fitted.
    const std::vector<PALETTEENTRY>& e = CreatedEntries(Palette());
    EXPECT_EQ(e[0].peFlags, 0);
    EXPECT_EQ(e[255].peFlags, 0);
    EXPECT_TRUE(SameColour(e[3], RampColour(Format332(), 3)));

    // Two rounds show that giving the colours back and taking them over can repeat.
    for (int round = 0; round < 2; ++round) {
        SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        EXPECT_FALSE(state.palette->coloursReplaced);
        EXPECT_EQ(device.systemPaletteUse, SYSPAL_STATIC);
        EXPECT_TRUE(device.selectedBackground);
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(device.colours[i], FakeUserColour(i)) << "element " << i;
        }
        SendMessageA(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        ExpectReplaced();
    }
}

// At the give-back the stored colours win; what cannot be read as one keeps
// the colour saved at the take-over.
TEST_F(PaletteTest, GiveBackReadsTheStoredColours) {
    // A single zero byte that terminates the string values and counts in their length; for
    // example, Hilight's "4 5 6", 58 spaces and the zero come to 64 bytes.
    std::string z(1, '\0');
    WriteColour("Scrollbar", kRegistryTypeString, "1 2 3" + z);
    WriteColour("Background", kRegistryTypeString, "300 -1 7" + z);  // low 8 bits
    WriteColour("ActiveTitle", kRegistryTypeString, "12 34" + z);
    WriteColour("InactiveTitle", kRegistryTypeString, "1 2 3" + std::string(70, ' ') + z);
    WriteColour("Menu", kRegistryTypeDword, std::string("\x01\x02\x03\x00", 4));
    WriteColour("Window", kRegistryTypeString, " 9\t8 7 and more" + z);
    WriteColour("WindowFrame", kRegistryTypeString, "red" + z);
    WriteColour("MenuText", kRegistryTypeString, z);
    WriteColour("WindowText", kRegistryTypeString, "5 6 7");  // no terminating zero
    WriteColour("Hilight", kRegistryTypeString, "4 5 6" + std::string(58, ' ') + z);  // 64 bytes
    // At 65 bytes, one more than Hilight, this value is not used, and the element keeps the colour
    // saved at take-over.
    WriteColour("HilightText", kRegistryTypeString, "4 5 6" + std::string(59, ' ') + z);
    WriteColour("InfoWindow", kRegistryTypeString, "255 255 225" + z);

    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, Format332(PFD_NEED_SYSTEM_PALETTE)));
    SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    std::vector<COLORREF> expected;
    for (int i = 0; i < 25; ++i) {
        expected.push_back(FakeUserColour(i));
    }
    // Only readable values are used. The two-number, 76-byte, DWORD, "red", empty and 65-byte
    // values leave their elements at the saved FakeUserColour.
    expected[0] = RGB(1, 2, 3);
    // 300 & 255 is 44 and -1 & 255 is 255.
    expected[1] = RGB(44, 255, 7);
    expected[5] = RGB(9, 8, 7);
    expected[8] = RGB(5, 6, 7);
    expected[13] = RGB(4, 5, 6);
    expected[24] = RGB(255, 255, 225);
    EXPECT_EQ(std::vector<COLORREF>(device.colours, device.colours + 25), expected);
}

// Closing while in the foreground gives the colours back as well: the
// desktop must not stay black and white after the saver.
TEST_F(PaletteTest, ClosingInTheForegroundGivesTheColoursBack) {
    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, Format332(PFD_NEED_SYSTEM_PALETTE)));
    ExpectReplaced();
    // Destroying the window while it is in the foreground restores static use, the user's colours
    // and an empty set of palettes.
    DestroyWindow(hwnd);
    EXPECT_EQ(state.palette, nullptr);
    EXPECT_EQ(device.systemPaletteUse, SYSPAL_STATIC);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(device.colours[i], FakeUserColour(i)) << "element " << i;
    }
    EXPECT_TRUE(device.palettes.empty());
}

// When the system palette was not in static use, nothing is taken over and
// the palette is realised in the background instead.
TEST_F(PaletteTest, FailedTakeOverRealisesInTheBackground) {
    // The system palette is already out of static use before start, so the take-over is refused:
    // no colours are set and the palette is realised in the background.
    device.systemPaletteUse = SYSPAL_NOSTATIC;
    ASSERT_NO_FATAL_FAILURE(Start(RUN_TEST_WINDOW, Format332(PFD_NEED_SYSTEM_PALETTE)));
    EXPECT_FALSE(state.palette->coloursReplaced);
    EXPECT_TRUE(device.selectedBackground);
    EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "set colours 25"), 0);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(device.colours[i], FakeUserColour(i));
    }
}

}  // namespace
