// The settings dialog in GTK on the test display: a person types the start
// of a city's name into the field above the list (xdotool), the dialog
// selects the city, the field keeps the text and the caret, Down moves on
// and Return is OK. Each step waits for the dialog's own notification,
// never for a fixed time.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <spawn.h>
#include <sys/wait.h>

#include <X11/Xutil.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp1251.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_gtk.h"
#include "platform/dialog_host.h"
#include "settings/city_file.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"
#include "tests/support/temporary_store.h"
#include "tests/support/x_display.h"

extern char** environ;

namespace {

struct Row {
    const char* typed;  // UTF-8
    const char* found;  // UTF-8, "" for none
};

struct Seen {
    std::string entry, caretAt, selected;  // what the widgets show
    int listSelection = -2;
};

const Row* rows = nullptr;
size_t rowCount = 0, rowAt = 0;
std::vector<Seen> seen;
std::vector<pid_t> children;
GtkWidget* cityEntry = nullptr;
GtkWidget* cityTree = nullptr;

// Runs xdotool with these words, without waiting for it. The one before
// must have ended first: the dialog answers a typed letter as soon as it is
// pressed, and that xdotool may still hold Shift, which would come with the
// next run's keys (Shift+Return is not OK).
void Xdotool(std::vector<std::string> words) {
    for (pid_t child : children) {
        waitpid(child, nullptr, 0);
    }
    children.clear();
    words.insert(words.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) == 0) {
        children.push_back(pid);
    }
}

void TypeRow() {
    if (rowAt == 0) {
        // Waits for the dialog's window, gives it the keyboard, types.
        Xdotool({"search", "--sync", "--onlyvisible", "--name", "Nocturo", "windowfocus", "--sync",
                 "%1", "key", "--delay", "30", "ctrl+a", "BackSpace", "type", "--delay", "60",
                 rows[0].typed});
    } else if (rowAt < rowCount) {
        Xdotool({"key", "--delay", "30", "ctrl+a", "BackSpace", "type", "--delay", "60",
                 rows[rowAt].typed});
    } else {
        Xdotool({"key", "--delay", "30", "Down"});
    }
}

void FindCityWidgets(GtkWidget* widget, gpointer) {
    int id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "nocturo-control"));
    if (id == kIdCityList && GTK_IS_ENTRY(widget)) {
        cityEntry = widget;
    } else if (id == kIdCityList && GTK_IS_TREE_VIEW(widget)) {
        cityTree = widget;
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), FindCityWidgets, nullptr);
    }
}

// After the host has shown the dialog's answer: what the widgets show.
gboolean LookAndGoOn(gpointer dialog) {
    Seen s;
    s.entry = gtk_entry_get_text(GTK_ENTRY(cityEntry));
    s.caretAt = std::to_string(gtk_editable_get_position(GTK_EDITABLE(cityEntry)));
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(cityTree)),
                                        &model, &iter)) {
        gchar* name = nullptr;
        gtk_tree_model_get(model, &iter, 0, &name, -1);
        s.selected = name;
        g_free(name);
    }
    s.listSelection = static_cast<int>(SendDlgItemMessageA(
        static_cast<HWND>(GPOINTER_TO_UINT(dialog)), kIdCityList, CB_GETCURSEL, 0, 0));
    seen.push_back(s);
    ++rowAt;
    if (rowAt <= rowCount) {
        TypeRow();
    } else {
        Xdotool({"key", "Return"});
    }
    return G_SOURCE_REMOVE;
}

// A step that never comes (a key lost) ends the dialog instead of hanging.
gboolean GiveUp(gpointer dialog) {
    ADD_FAILURE() << "typing did not reach row " << rowAt;
    PersonPressesEscape(static_cast<HWND>(GPOINTER_TO_UINT(dialog)));
    return G_SOURCE_REMOVE;
}
guint watchdog = 0;

INT_PTR Proc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR result = SettingsDialogProc(d, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        watchdog = g_timeout_add_seconds(30, GiveUp, GUINT_TO_POINTER(d));
        for (GList* w = gtk_window_list_toplevels(); w != nullptr; w = w->next) {
            FindCityWidgets(GTK_WIDGET(w->data), nullptr);
        }
        if (cityEntry != nullptr && cityTree != nullptr) {
            gtk_widget_grab_focus(cityEntry);
            TypeRow();
        }
        return result;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kIdCityList && rowAt <= rowCount) {
        int code = HIWORD(wParam);
        char text[64] = {};
        GetDlgItemTextA(d, kIdCityList, text, sizeof text);
        bool typed =
            code == CBN_EDITCHANGE && rowAt < rowCount && Cp1251ToUtf8(text) == rows[rowAt].typed;
        bool moved = code == CBN_SELCHANGE && rowAt == rowCount;
        if (typed || moved) {
            // Below the host's own showing of the lists.
            g_idle_add_full(G_PRIORITY_LOW, LookAndGoOn, GUINT_TO_POINTER(d), nullptr);
        }
    }
    return result;
}

class SettingsDialogGtkTest : public TemporaryStore {
  protected:
    void SetUp() override {
        TemporaryStore::SetUp();
        OPEN_X_DISPLAY_OR_SKIP(display_);
        ASSERT_TRUE(WaitForFreeInput(display_, 5000));
        MapCyrillicKeys();
        ASSERT_EQ(DialogUseGtk(), 1) << "GTK cannot use the X display";
        ASSERT_EQ(SettingsCreateKey(kSettingsSubkey), 1);
        for (auto [setting, file] :
             {std::pair{kSettingPlaces00, "/town_en"}, std::pair{kSettingPlaces01, "/town_ru"}}) {
            std::string path = root_ + file;
            SettingsWriteString(kSettingsSubkey, setting, path.c_str(),
                                static_cast<uint32_t>(path.size()));
        }
        Towns("/town_en", {{"London", 51.5f, -0.12f},
                           {"Sydney", -33.92f, 151.19f},
                           {"Sydenham", -33.91f, 151.17f},
                           {"Paris", 48.86f, 2.35f}});
        Towns("/town_ru", {{"Лондон", 51.5f, -0.12f},
                           {"Москва", 55.75f, 37.62f},
                           {"Мосул", 36.34f, 43.13f},
                           {"Сидней", -33.92f, 151.19f}});
    }
    void TearDown() override {
        for (pid_t child : children) {
            waitpid(child, nullptr, 0);
        }
        children.clear();
        DialogSetBackend(nullptr);
        if (display_ != nullptr) {
            // The keys given to the Cyrillic letters go back to none.
            for (int keycode : mapped_) {
                KeySym none[2] = {NoSymbol, NoSymbol};
                XChangeKeyboardMapping(display_, keycode, 2, none, 1);
            }
            XCloseDisplay(display_);
        }
        TemporaryStore::TearDown();
    }
    struct Town {
        const char* name;
        float latitude, longitude;
    };
    void Towns(const char* file, std::vector<Town> towns) {
        std::vector<CityRecord> records;
        for (const Town& t : towns) {
            CityRecord r;
            Cp1251FromUtf8(t.name, &r.name);
            r.latitude = t.latitude;
            r.longitude = t.longitude;
            records.push_back(r);
        }
        std::vector<uint8_t> bytes = CityFileEncode(records);
        std::ofstream(root_ + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // Types every row, then Down, then Return; checks what the widgets showed.
    void TypeTable(int32_t language, const std::vector<Row>& table, const char* afterDown) {
        SettingsWriteBinary(kSettingsSubkey, kSettingLanguage, &language, 4);
        uint8_t placeOther = 1;  // no city chosen when the dialog opens
        SettingsWriteBinary(kSettingsSubkey, kSettingPlaceOther, &placeOther, 1);
        rows = table.data();
        rowCount = table.size();
        rowAt = 0;
        seen.clear();
        cityEntry = cityTree = nullptr;
        DialogSetTextOrder(UiLocaleCollateNoCase, UiLocaleCompareNoCase);
        EXPECT_EQ(DialogBoxParamA(SettingsDialogTemplate(), 0, Proc, 0), 1);
        g_source_remove(watchdog);
        settingsDialogWindow = 0;
        ASSERT_EQ(seen.size(), table.size() + 1);
        for (size_t i = 0; i < table.size(); ++i) {
            SCOPED_TRACE(table[i].typed);
            EXPECT_EQ(seen[i].entry, table[i].typed);
            EXPECT_EQ(seen[i].caretAt, std::to_string(g_utf8_strlen(table[i].typed, -1)));
            EXPECT_EQ(seen[i].selected, table[i].found);
            EXPECT_EQ(seen[i].listSelection < 0, table[i].found[0] == 0);
        }
        EXPECT_EQ(seen.back().selected, afterDown);
        EXPECT_EQ(seen.back().entry, afterDown);
    }
    // xdotool types a letter that no key has by giving a spare key that
    // letter for a moment, and GTK may read the key after it has moved on to
    // the next letter. The Cyrillic letters the table types get keys of
    // their own (free ones of the test display) for the test's length.
    void MapCyrillicKeys() {
        const char* letters[][2] = {{"Cyrillic_es", "Cyrillic_ES"}, {"Cyrillic_i", "Cyrillic_I"},
                                    {"Cyrillic_de", "Cyrillic_DE"}, {"Cyrillic_em", "Cyrillic_EM"},
                                    {"Cyrillic_o", "Cyrillic_O"},   {"Cyrillic_u", "Cyrillic_U"}};
        int low = 0, high = 0, perKey = 0;
        XDisplayKeycodes(display_, &low, &high);
        KeySym* map =
            XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perKey);
        size_t next = 0;
        for (int keycode = high; keycode >= low && next < std::size(letters); --keycode) {
            bool free = true;
            for (int i = 0; i < perKey; ++i) {
                free = free && map[(keycode - low) * perKey + i] == NoSymbol;
            }
            if (free) {
                KeySym pair[2] = {XStringToKeysym(letters[next][0]),
                                  XStringToKeysym(letters[next][1])};
                XChangeKeyboardMapping(display_, keycode, 2, pair, 1);
                mapped_.push_back(keycode);
                ++next;
            }
        }
        XFree(map);
        XSync(display_, False);
        ASSERT_EQ(next, std::size(letters)) << "the test display has too few free keys";
    }
    Display* display_ = nullptr;
    std::vector<int> mapped_;
};

TEST_F(SettingsDialogGtkTest, TypingFindsTheCityInBothLanguages) {
    // Sorted: London Paris Sydenham Sydney.
    TypeTable(0, {{"Zz", ""}, {"Sydn", "Sydney"}, {"sYDE", "Sydenham"}, {"Syd", "Sydenham"}},
              "Sydney");
    double latitude = 0;
    SettingsReadValue(kSettingsSubkey, kSettingLatitude, &latitude, 8);
    EXPECT_NEAR(latitude, -33.92, 1e-6);  // Return stored the city Down chose
    // Sorted: Лондон Москва Мосул Сидней.
    TypeTable(1, {{"сид", "Сидней"}, {"МОС", "Москва"}, {"Sydn", ""}, {"мОсУ", "Мосул"}}, "Сидней");
}

}  // namespace
