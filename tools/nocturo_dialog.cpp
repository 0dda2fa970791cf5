// nocturo-dialog: runs the real settings dialog (or the About box) in the
// headless dialog host and acts on it from standard input, one action a
// line. After each action it prints the dialog's visible state as one JSON
// line; at the end the dialog's end value is the exit code. Texts read and
// printed are UTF-8. See docs/dialogs.md for the actions.
//
//   printf 'pick city Paris\nok\n' | nocturo-dialog

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <string>

#include "platform/cp1251.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_host.h"
#include "settings/about_box.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "settings/ui_locale.h"
#include "settings/ui_text.h"

namespace {

// ControlId searches these in order, and the first match wins.
struct Alias {
    const char* name;
    int id;
};

// Names for the controls of the settings dialog and the About box.
constexpr Alias kAliases[] = {
    {"ok", IDOK},
    {"cancel", IDCANCEL},
    {"language", kIdLanguage},
    {"stars", kIdShowStars},
    {"text", kIdShowText},
    {"sky-view", kIdSkyView},
    {"moon-facts", kIdShowMoonFacts},
    {"city", kIdCityList},
    {"lat-deg", kIdLatitudeDegrees},
    {"lat-min", kIdLatitudeMinutes},
    {"lat-sec", kIdLatitudeSeconds},
    {"lon-deg", kIdLongitudeDegrees},
    {"lon-min", kIdLongitudeMinutes},
    {"lon-sec", kIdLongitudeSeconds},
    {"lat-hemisphere", kIdLatitudeButton},
    {"lon-hemisphere", kIdLongitudeButton},
    {"add", kIdAddCity},
    {"delete", kIdDeleteCity},
    {"about", kIdAbout},
    {"web", kIdAboutWebLink},
    {"mail", kIdAboutMailLink},
};

// The length of the well-formed UTF-8 sequence at `at`, or 0 (a stray,
// overlong or surrogate byte, a sequence cut short, a code point past
// U+10FFFF).
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    // Needs at < text.size(). Leads 0x80 to 0xC1 (continuation bytes and overlong two-byte leads)
    // and 0xF5 and above get length 0.
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    // A sequence that runs past the end of the text is rejected.
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    // Each trailing byte must have the form 10xxxxxx.
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // A one-byte sequence reads its own lead here so it never reads past the end. No lead below
    // 0x80 matches the tests that follow.
    const auto second = static_cast<unsigned char>(text[length > 1 ? at + 1 : at]);
    // These limits reject overlong three-byte (E0) and four-byte (F0) forms, surrogates (ED above
    // 9F) and code points past U+10FFFF (F4 above 8F).
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// A JSON string. Bytes that are not well-formed UTF-8 (typed binary, say)
// each become U+FFFD, so every line printed parses.
std::string Json(const std::string& utf8) {
    std::string out = "\"";
    for (size_t at = 0; at < utf8.size();) {
        size_t length = Utf8SequenceLength(utf8, at);
        if (length == 0) {
            // Only one byte is replaced before decoding resumes: bytes C3 41 give U+FFFD and then
            // "A", because 41 is not a continuation byte.
            out += "\ufffd";
            ++at;
            continue;
        }
        // Multi-byte sequences are copied as they are, since JSON strings may hold raw UTF-8.
        if (length > 1) {
            out.append(utf8, at, length);
            at += length;
            continue;
        }
        const auto c = static_cast<unsigned char>(utf8[at++]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// Texts from the dialog host are CP1251 and are converted to UTF-8 before escaping.
std::string JsonText(const std::string& cp1251) {
    return Json(Cp1251ToUtf8(cp1251.c_str()));
}

const char* KindName(DialogControlKind kind) {
    switch (kind) {
        case kControlLabel:
            return "label";
        case kControlGroupBox:
            return "group";
        case kControlButton:
            return "button";
        case kControlCheckBox:
            return "check";
        case kControlEdit:
            return "edit";
        case kControlDropDownList:
            return "dropdown";
        case kControlComboList:
            return "combolist";
        case kControlListBox:
            return "list";
        case kControlProgressBar:
            return "progress";
        case kControlPicture:
            return "picture";
        case kControlIcon:
            return "icon";
    }
    return "?";
}

// Only the MB_ICONMASK bits count. Any other icon value reports "none".
std::string IconName(UINT type) {
    switch (type & MB_ICONMASK) {
        case MB_ICONWARNING:
            return "warning";
        case MB_ICONINFORMATION:
            return "information";
        case MB_ICONQUESTION:
            return "question";
        case MB_ICONERROR:
            return "error";
        default:
            return "none";
    }
}

// Any other button set, MB_OK among them, reports "ok".
std::string ButtonsName(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return "okcancel";
        case MB_YESNO:
            return "yesno";
        default:
            return "ok";
    }
}

std::string AnswerName(int id) {
    switch (id) {
        case IDOK:
            return "ok";
        case IDCANCEL:
            return "cancel";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "none";
    }
}

// The "checked" field is written only for check boxes, "position" only for progress bars, and
// "selection" and "items" only for the three list kinds. "enabled" and "visible" are written only
// when false.
std::string DialogJson(const DialogRecord* d) {
    if (d == nullptr) {
        return "null";
    }
    std::string out = "{\"template\":" + std::to_string(d->dialogTemplate->id) +
                      ",\"title\":" + JsonText(d->title) + ",\"controls\":[";
    bool first = true;
    for (const ControlRecord& c : d->controls) {
        out += first ? "" : ",";
        first = false;
        out += "{\"id\":" + std::to_string(c.id) + ",\"kind\":\"" + KindName(c.kind) + "\"";
        out += ",\"text\":" + JsonText(c.text);
        if (c.kind == kControlCheckBox) {
            out += std::string(",\"checked\":") + (c.checked ? "true" : "false");
        }
        if (!c.enabled) {
            out += ",\"enabled\":false";
        }
        if (!c.visible) {
            out += ",\"visible\":false";
        }
        if (c.kind == kControlProgressBar) {
            out += ",\"position\":" + std::to_string(c.position);
        }
        if (c.kind == kControlDropDownList || c.kind == kControlComboList ||
            c.kind == kControlListBox) {
            out += ",\"selection\":" + std::to_string(c.selection) + ",\"items\":[";
            for (size_t i = 0; i < c.items.size(); ++i) {
                out += (i ? "," : "") + JsonText(c.items[i]);
            }
            out += "]";
        }
        out += "}";
    }
    return out + "]}";
}

// Notes on values that JSON cannot carry as they are, for the next report.
std::vector<std::string> notes;

// A value that cannot be read is left out of the object rather than written as null. `first`
// places the commas, so a skipped value leaves no stray comma.
std::string SettingsJson() {
    std::string out = "{";
    bool first = true;
    for (const SettingsValueInfo& v : settingsValues) {
        std::string value;
        if (v.kind == kSettingsText) {
            // The buffer starts zeroed and is one byte longer than the 300 passed to the read, so
            // its last byte stays zero.
            char text[301] = {};
            if (!SettingsReadString(kSettingsSubkey, v.name, text, 300)) {
                continue;
            }
            value = Json(text);
        } else if (v.kind == kSettingsDouble) {
            double d = 0;
            if (!SettingsReadValue(kSettingsSubkey, v.name, &d, 8)) {
                continue;
            }
            // NaN and infinities are not JSON numbers. They print as null, with a note saying why.
            if (std::isfinite(d)) {
                char text[40];
                std::snprintf(text, sizeof text, "%.10g", d);
                value = text;
            } else {
                value = "null";
                notes.push_back(std::string(v.name) + " is not a finite number");
            }
        } else if (v.kind == kSettingsInt32) {
            int32_t i = 0;
            if (!SettingsReadValue(kSettingsSubkey, v.name, &i, 4)) {
                continue;
            }
            value = std::to_string(i);
        } else {
            // Every remaining kind is read as a single byte.
            uint8_t b = 0;
            if (!SettingsReadValue(kSettingsSubkey, v.name, &b, 1)) {
                continue;
            }
            value = std::to_string(b);
        }
        out += (first ? "\"" : ",\"") + std::string(v.name) + "\":" + value;
        first = false;
    }
    return out + "}";
}

// The headless tool opens no browser: the About box's links are reported.
std::vector<std::string> opened;
// main installs this as aboutOpenSlot. Addresses collect until the next Report prints and clears
// them.
void RecordOpen(const std::string& address) {
    opened.push_back(address);
}

// ',"notes":[...]' for the notes gathered since the last report, or "".
std::string NotesJson() {
    // Each note goes into the one report that drains it. Report and main call SettingsJson first,
    // so notes from that read are included.
    if (notes.empty()) {
        return "";
    }
    std::string out = ",\"notes\":[";
    for (size_t i = 0; i < notes.size(); ++i) {
        out += (i ? "," : "") + Json(notes[i]);
    }
    notes.clear();
    return out + "]";
}

// Script is the one state shared by Act, Answer and ChooseFolder, which reach it through the
// host's context pointer.
struct Script {
    // Scripted answers are used first in, first out, one per message box.
    std::deque<int> answers;  // for the next message boxes
    std::string folder;       // for the next folder chooser
    // A folder line serves only one chooser, and ChooseFolder then clears this flag.
    bool haveFolder = false;
    std::string lastAction;
    bool lastOk = true;
    // Act sets this after each action, so the first Act call prints nothing. main's last Report
    // prints the final action.
    bool reportPending = false;
    // The first end of input presses Escape. If the host asks again, Act returns 0 instead of
    // pressing Escape a second time.
    bool escapedAtEnd = false;
};

// The report holds, in order, the topmost dialog, the message boxes taken since the last report,
// the opened links, the stored settings and any notes.
void Report(Script& s) {
    if (!s.reportPending) {
        return;
    }
    s.reportPending = false;
    const auto& open = DialogOpenDialogs();
    // The last dialog in the open list is taken as the topmost one.
    const DialogRecord* d = open.empty() ? nullptr : open.back();
    std::string out = "{\"action\":" + Json(s.lastAction) +
                      ",\"ok\":" + (s.lastOk ? "true" : "false") + ",\"dialog\":" + DialogJson(d) +
                      ",\"messageBoxes\":[";
    std::vector<MessageBoxRecord> boxes = DialogTakeMessageBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) {
        const MessageBoxRecord& b = boxes[i];
        out += (i ? "," : "") + std::string("{\"text\":") + JsonText(b.text) +
               ",\"caption\":" + JsonText(b.caption) + ",\"icon\":\"" + IconName(b.type) +
               "\",\"buttons\":\"" + ButtonsName(b.type) + "\",\"default\":\"" +
               AnswerName(MessageBoxDefaultButton(b.type)) + "\",\"answer\":\"" +
               AnswerName(b.answer) + "\"}";
    }
    out += "],\"opened\":[";
    for (size_t i = 0; i < opened.size(); ++i) {
        out += (i ? "," : "") + Json(opened[i]);
    }
    opened.clear();
    out += "],\"settings\":" + SettingsJson();
    out += NotesJson() + "}";
    std::fputs(out.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A whole number of at most 9 digits and at most `largest`, with an
// optional minus when `negativeAllowed`; false for anything else.
bool ParseNumber(const std::string& word, int largest, bool negativeAllowed, int* value) {
    // A lone "-" leaves zero digits and fails. Nine digits at most keep stoi within int range.
    // `largest` limits only the magnitude, so "-12" with 0xFFFF gives -12.
    size_t at = negativeAllowed && !word.empty() && word[0] == '-' ? 1 : 0;
    size_t digits = word.size() - at;
    if (digits == 0 || digits > 9 ||
        word.find_first_not_of("0123456789", at) != std::string::npos) {
        return false;
    }
    int number = std::stoi(word.substr(at));
    if (number > largest) {
        return false;
    }
    *value = at ? -number : number;
    return true;
}

// The longest a `wait` may take.
constexpr int kLongestWaitMs = 60000;

// An unknown name or an unparsable number gives 0. Negative numbers such as -1 are accepted.
int ControlId(const std::string& word) {
    for (const Alias& a : kAliases) {
        if (word == a.name) {
            return a.id;
        }
    }
    int id = 0;
    return ParseNumber(word, 0xFFFF, true, &id) ? id : 0;
}

std::string ToCp1251(const std::string& utf8) {
    std::string out;
    Cp1251FromUtf8(utf8.c_str(), &out);
    return out;
}

// Splits "verb rest" and "word rest".
void Split(const std::string& line, std::string* first, std::string* rest) {
    // The line splits at its first space only. Without a space, the rest is empty, and a leading
    // space gives an empty first word.
    size_t space = line.find(' ');
    *first = line.substr(0, space);
    *rest = space == std::string::npos ? "" : line.substr(space + 1);
}

// The result becomes "ok" in the next report. Verbs with two arguments use `word` and `text`, as
// in "pick city New York" (word "city", text "New York"). Verbs with one argument use `rest`
// whole.
bool Perform(HWND dialog, Script& s, const std::string& line) {
    std::string verb, rest, word, text;
    Split(line, &verb, &rest);
    Split(rest, &word, &text);
    if (verb == "type") {
        // Each Person call counts as done only when it returns 1.
        return PersonTypes(dialog, ControlId(word), ToCp1251(text).c_str()) == 1;
    }
    if (verb == "click") {
        return PersonClicks(dialog, ControlId(rest)) == 1;
    }
    if (verb == "pick" || verb == "pickat") {
        int id = ControlId(word);
        ControlRecord* c = DialogFindControl(dialog, id);
        if (c == nullptr) {
            return false;
        }
        int position = -1;
        if (verb == "pickat") {
            // pickat accepts a position from 0 to 2^20.
            if (!ParseNumber(text, 1 << 20, false, &position)) {
                return false;
            }
        } else {
            std::string name = ToCp1251(text);
            // Searching from -1 covers the whole list. A name that is not found gives CB_ERR,
            // which is -1, and that position is passed on as it is.
            position = static_cast<int>(
                SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(name.c_str())));
        }
        return PersonPicks(dialog, id, position) == 1;
    }
    if (verb == "language") {
        // Either the code or the English name selects a language. Anything else gives position -1.
        int position = rest == "en" || rest == "English"   ? 0
                       : rest == "ru" || rest == "Russian" ? 1
                                                           : -1;
        return PersonPicks(dialog, kIdLanguage, position) == 1;
    }
    if (verb == "answer") {
        int id = rest == "yes"      ? IDYES
                 : rest == "no"     ? IDNO
                 : rest == "ok"     ? IDOK
                 : rest == "cancel" ? IDCANCEL
                                    : 0;
        if (id == 0) {
            return false;
        }
        // Answers are queued before the box appears, and Answer consumes them in order.
        s.answers.push_back(id);
        return true;
    }
    if (verb == "folder") {
        s.folder = ToCp1251(rest);
        s.haveFolder = true;
        return true;
    }
    if (verb == "ok" || verb == "return") {
        // "ok" with no control passes id 0.
        return PersonPressesReturn(dialog, rest.empty() ? 0 : ControlId(rest)) == 1;
    }
    if (verb == "cancel" || verb == "escape" || verb == "close") {
        return PersonPressesEscape(dialog) == 1;
    }
    if (verb == "key") {
        // The key verb takes a control and then a direction. An unknown direction gives delta 0
        // and fails without calling the host.
        int delta = text == "up"         ? -1
                    : text == "down"     ? 1
                    : text == "pageup"   ? -10
                    : text == "pagedown" ? 10
                                         : 0;
        return delta != 0 && PersonMovesSelection(dialog, ControlId(word), delta) == 1;
    }
    if (verb == "wait") {
        int milliseconds = 0;
        // A wait must be 0 to 60000 ms, and anything else fails.
        if (!ParseNumber(rest, kLongestWaitMs, false, &milliseconds)) {
            return false;
        }
        DialogWait(milliseconds);
        return true;
    }
    // "state" changes nothing but still produces a report.
    if (verb == "state") {
        return true;
    }
    // An unknown verb is reported with ok false.
    return false;
}

// The host calls this each time it waits for a person. The report of the previous action is
// printed first, so it shows the dialog after it has reacted.
int Act(HWND dialog, void* context) {
    Script& s = *static_cast<Script*>(context);
    Report(s);
    std::string line;
    for (;;) {
        if (!std::getline(std::cin, line)) {
            // The end of the script closes the dialog, as a person would.
            if (s.escapedAtEnd) {
                return 0;
            }
            s.escapedAtEnd = true;
            PersonPressesEscape(dialog);
            return 1;
        }
        // A trailing CR is dropped so scripts with CRLF line ends work.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Blank lines and lines starting with '#' are skipped and get no report.
        if (!line.empty() && line[0] != '#') {
            break;
        }
    }
    s.lastAction = line;
    // The report is marked pending before Perform runs, so even a failed action is reported on the
    // next call.
    s.reportPending = true;
    s.lastOk = Perform(dialog, s, line);
    return 1;
}

// When no answer is scripted, the box's default button is returned.
int Answer(const MessageBoxRecord& box, void* context) {
    Script& s = *static_cast<Script*>(context);
    if (s.answers.empty()) {
        return MessageBoxDefaultButton(box.type);
    }
    int id = s.answers.front();
    s.answers.pop_front();
    return id;
}

// Returns 0 when no folder line has been given since the last chooser. The first argument is
// ignored.
int ChooseFolder(const char*, std::string* path, void* context) {
    Script& s = *static_cast<Script*>(context);
    if (!s.haveFolder) {
        return 0;
    }
    s.haveFolder = false;
    *path = s.folder;
    return 1;
}

}  // namespace

// Accepts at most one argument, and a usage error exits with 64.
int main(int argc, char** argv) {
    std::string which = argc > 1 ? argv[1] : "settings";
    if (argc > 2 || (which != "settings" && which != "about")) {
        std::fprintf(
            stderr,
            "usage: nocturo-dialog [settings|about] < actions\n"
            "actions, one a line: type ID TEXT | click ID | pick ID NAME | pickat ID N |\n"
            "  key ID up|down|pageup|pagedown | language en|ru | answer yes|no|ok|cancel |\n"
            "  folder PATH | ok | return [ID] | cancel | wait MS (at most 60000) | state\n"
            "  (ID: a number or a name such as city, lat-deg)\n");
        return 64;
    }
    Script script;
    HeadlessPerson person{Act, Answer, ChooseFolder, &script};
    HeadlessSetPerson(&person);
    // Link openings are captured before either dialog runs.
    aboutOpenSlot = RecordOpen;
    INT_PTR result = 0;
    if (which == "settings") {
        result = SettingsDialogRun(0);
    } else {
        // The About box speaks the stored language, as it does inside the dialog.
        int32_t language = kSettingsDefaultLanguage;
        // If the read fails, `language` keeps the default.
        SettingsReadValue(kSettingsSubkey, kSettingLanguage, &language, 4);
        UiTextSelectLanguage(language);
        UiTextBuild();
        result = AboutBoxRun(0);
    }
    // Prints the last pending action. Then a final "ended" line carries the dialog's result and
    // the stored settings.
    Report(script);
    std::string settings = SettingsJson();
    std::printf("{\"ended\":true,\"result\":%d,\"settings\":%s%s}\n", static_cast<int>(result),
                settings.c_str(), NotesJson().c_str());
    return static_cast<int>(result);
}
