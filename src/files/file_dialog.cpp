// The file selection dialog: its loop, the keys of each element, accepting a
// typed name, opening a list item, and the mouse.
#include "files/file_dialog.h"

#include <algorithm>
#include <functional>

#include "files/document_io.h"
#include "files/dos_errors.h"
#include "files/file_dialog_view.h"
#include "files/file_list.h"
#include "files/file_paths.h"
#include "editor/editor.h"
#include "platform/code_page.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/text_field.h"

namespace tdx {

// Reads the current directory into the two lists and resets both scrollers. The entries share one
// vector, files first and directories after them, so file_count is both the number of files and
// the index of the first directory. Returns 0, or the message value for the caller to show;
// nothing is drawn here.
std::uint16_t build_lists(Editor& ed) {
    FileServices& fs = ed.platform.files();
    FileState& f = ed.files;
    ed.startup.dir_changed = true;
    std::string cwd;
    // When the current directory can't be read, dir_path keeps its earlier value and the lists are
    // built for that.
    if (fs.current_dir(cwd) == 0) f.dialog_target.dir_path = cwd;
    const TextStore& text = ed.text;
    // The list may use just the gap between the text and the clipboard. With used_top at 900 and
    // clip_start at 1000 the room is 99. The comparison comes first because the subtraction is
    // unsigned: without a gap it would wrap to a huge room instead of 0.
    const std::uint64_t room = text.clip_start > text.used_top() + 1 ? text.clip_start - text.used_top() - 1 : 0;
    ListBuild b = read_list_store(fs, f.dialog_target.dir_path, f.file_pattern, room);
    f.entries = std::move(b.entries);
    f.file_count = b.file_count;
    const int files = static_cast<int>(f.file_count);
    const int dirs = static_cast<int>(f.entries.size() - f.file_count);
    const bool no_lists = b.error.own == MSG_NO_MEMORY_FOR_FILE_LIST;
    // Puts a list at its first item with one page showing. list_bottom is the index of the last
    // visible item, so a list of 3 items ends at 2 when PAGE_SPAN is larger than that. For an
    // empty list or NO_LIST it is 0, so list_count has to be tested before an item is used.
    auto reset = [](ListScroller& l, int count) {
        l.list_count = count;
        l.list_top = l.list_current = 0;
        l.list_bottom = count > 0 ? std::min(count - 1, file_view::PAGE_SPAN) : 0;
    };
    reset(f.file_list, no_lists ? NO_LIST : files);
    reset(f.dir_list, no_lists ? NO_LIST : dirs);
    f.dir_list.list_base = f.file_count;
    return b.error.failed() ? message_for(ed, b.error) : 0;
}

namespace {

using namespace file_dialog;
namespace fv = file_view;

// Action codes: positions in the hot-key string.
constexpr int ACT_NAME = 1, ACT_FILES = 3, ACT_DIRS = 4, ACT_OK = 5, ACT_SIXTH = 6, ACT_SEVENTH = 7;
constexpr int ACT_ENTER = 8, ACT_ESC = 9, ACT_TAB = 10, ACT_SHIFT_TAB = 11;

// The position of a character here, counted from 1, is its action code, so both modes must give
// strings of the same length. In Save As W is 6 and C is 7; otherwise C is 6 and a NO_HOTKEY fills
// place 7. That keeps Enter at 8, Esc at 9, Tab at 10 and Shift+Tab at 11.
std::string hotkeys_for(DialogMode mode) {
    std::string s = "N";
    s += static_cast<char>(NO_HOTKEY);
    s += "FDO";
    if (mode == DialogMode::SaveAs) {
        s += "WC";
    } else {
        s += 'C';
        s += static_cast<char>(NO_HOTKEY);
    }
    s += "\x0D\x1B\x09\x0F";
    return s;
}

bool is_list(int code) {
    return code == FILE_LIST || code == DIR_LIST;
}

// How accepting a typed name ended.
enum class Accept : std::uint8_t { Stay, Ended, Rebuilt, Named };

// One run of the dialog. What must outlast the run, such as the lists, the chosen target and the
// focus to resume with, is kept in ed.files; the object itself holds the hot spots, the result and
// the end flag. Hot spots and callbacks capture this object, so it must stay at one address while
// they are in use.
class FileDialog {
public:
    // The start settings are held by reference and must outlive the dialog.
    FileDialog(Editor& ed, const FileDialogStart& start) : ed_(ed), f_(ed.files), start_(start) {}

    DialogResult run() {
        DialogState& d = ed_.dialog;
        // The flags name the four dialog fields assigned below: hot-spot table, restart, hot keys
        // and help topic. The focus is not among them and is saved separately at the end.
        const DialogStateScope scope(d, dialog_part::HOTSPOT_TABLE | dialog_part::RESTART | dialog_part::HOTKEYS |
                                            dialog_part::HELP_TOPIC);

        f_.dialog_mode = start_.mode;
        f_.dialog_title = std::string(start_.title);
        f_.dialog_help_topic = start_.help_topic;
        d.hotkey_string = hotkeys_for(start_.mode);
        d.help_topic = start_.help_topic;
        make_hotspots();
        d.hotspot_table = &hotspots_;
        set_list_callbacks();
        d.dialog_restart = [this] { open(true); };

        // Resuming keeps the lists, the name field and the target of the earlier run and just
        // draws them. A saved focus of 0 means none was saved, and the initial focus is used.
        if (start_.resume) {
            d.focus = f_.saved_focus ? f_.saved_focus : start_.initial_focus;
            fv::draw_dialog(ed_);
        } else {
            open(false);
        }
        // A step handles one key or mouse press and may move the focus, so the focus is looked at
        // again before the next one. The name field has its own step because there letters are
        // text, while elsewhere they search a list.
        while (!done_) {
            if (d.focus == NAME_FIELD)
                name_field_step();
            else
                other_step();
        }
        f_.saved_focus = d.focus;
        hide_hw_cursor(ed_);
        return result_;
    }

private:
    Editor& ed_;
    FileState& f_;
    const FileDialogStart& start_;
    HotspotTable hotspots_;
    bool done_ = false;
    DialogResult result_ = DialogResult::Cancelled;

    FileServices& fs() { return ed_.platform.files(); }
    std::uint8_t focus() const { return ed_.dialog.focus; }
    // Records the outcome but does not leave the step: the loop in run ends once the current step
    // has returned. Callers therefore return straight after it, since a later call would replace
    // the result.
    void finish(DialogResult r) {
        result_ = r;
        done_ = true;
    }

    // ---- opening ---------------------------------------------------------
    // The steps of opening; after help they run again, in the directory the
    // user had reached.
    void open(bool again) {
        const Document& doc = ed_.doc();
        // The document's directory and name are taken on the first opening. After help this is
        // skipped, which keeps the directory the user had moved to.
        if (!again) {
            follow_document_dir(ed_);
            f_.dialog_target = DialogTarget{doc.dir_path, doc.untitled ? std::string() : doc.file_name};
        }
        // Save As starts with the target's name, the other modes with the pattern. As name_pending
        // is false, OK acts on the list or the chosen target until the name field has been used.
        f_.name_field = start_.mode == DialogMode::SaveAs ? f_.dialog_target.file_name : f_.file_pattern;
        f_.name_pending = false;
        f_.after_name_error = false;
        f_.active_list = FILE_LIST;
        f_.entries.clear();
        f_.file_count = 0;
        f_.file_list.list_count = f_.dir_list.list_count = 0;
        ed_.dialog.focus = start_.initial_focus;
        fv::draw_dialog(ed_);
        const std::uint16_t code = rebuild_lists();
        // The document's own file is the current item, shown on the page.
        ListScroller& l = f_.file_list;
        // The scan compares names exactly and stops at the first match. An item below the first
        // page becomes the last one on its page: if PAGE_SPAN were 8, item 12 would give list_top
        // 4 and list_bottom 12.
        if (l.list_count != NO_LIST && l.list_count > 0 && !doc.untitled) {
            for (int i = 0; i < l.list_count; ++i) {
                if (fv::entry_of(ed_, FILE_LIST, i).name != doc.file_name) continue;
                l.list_current = i;
                if (i > l.list_bottom) {
                    l.list_bottom = i;
                    l.list_top = i - fv::PAGE_SPAN;
                }
                fv::draw_list(ed_, FILE_LIST);
                break;
            }
        }
        // After a failure the name field gets the focus, so that another name or pattern can be
        // typed; reaching the file limit does not count as one. The focus is assigned directly
        // here, so enter_focus must follow to mark a list's current item.
        if (code != 0 && code != MSG_FILE_LIMIT) ed_.dialog.focus = NAME_FIELD;
        enter_focus();
    }

    // Builds the lists for the current directory and pattern and shows them;
    // a failure is shown once. Returns build_lists' value.
    std::uint16_t rebuild_lists() {
        const std::uint16_t code = build_lists(ed_);
        // With no files to mark, the field would keep the name of an item from the previous lists,
        // so the pattern is put back. In Save As the field holds the user's name and is left
        // alone.
        if (start_.mode != DialogMode::SaveAs && f_.file_list.list_count == 0) f_.name_field = f_.file_pattern;
        fv::draw_name_line(ed_);
        fv::draw_directory_line(ed_);
        fv::draw_pattern_line(ed_);
        fv::draw_list(ed_, FILE_LIST);
        fv::draw_list(ed_, DIR_LIST);
        if (code != 0) show_message(code);
        return code;
    }

    // ---- drawing helpers -----------------------------------------------------
    void redraw() {
        fv::draw_dialog(ed_);
    }
    // A message in the DOS error box, then the dialog again.
    void show_message(MessageValue v) {
        dos_error_notice(ed_, v);
        redraw();
    }
    // Shows an item as current and copies its name into the name field. Clearing name_pending
    // makes OK act on the list item and not on a name typed before. The index must be valid, and
    // list_current must already equal it, because it is not set here.
    void mark(int which, int index) {
        fv::draw_item(ed_, which, index, true);
        f_.name_field = fv::entry_of(ed_, which, index).name;
        f_.name_pending = false;
        fv::draw_name_line(ed_);
        fv::draw_directory_line(ed_);
        fv::draw_thumb(ed_, which);
    }
    // The old item is unmarked while list_current still points at it. The page does not scroll, so
    // the new index has to be visible: on_item derives it from a row on the page, and type_ahead
    // checks it against list_top and list_bottom.
    void move_mark(int which, int index) {
        ListScroller& l = fv::list_of(ed_, which);
        fv::draw_item(ed_, which, l.list_current, false);
        l.list_current = index;
        mark(which, index);
    }
    // Gives both scrollers their page size, columns and drawing routines, through which list_key
    // shows its movements. The callbacks capture this dialog, so they have to be set again for
    // each run.
    void set_list_callbacks() {
        for (int which : {FILE_LIST, DIR_LIST}) {
            ListScroller& l = fv::list_of(ed_, which);
            l.page_span = fv::PAGE_SPAN;
            l.list_left_col = which == FILE_LIST ? fv::FILE_LIST_LEFT : fv::DIR_LIST_LEFT;
            l.list_right_col = which == FILE_LIST ? fv::FILE_LIST_RIGHT : fv::DIR_LIST_RIGHT;
            l.unmark_item = [this, which](int i) { fv::draw_item(ed_, which, i, false); };
            // A list without the focus marks nothing; otherwise its movement would overwrite the
            // name field.
            l.mark_item = [this, which](int i) {
                if (focus() == which) mark(which, i);
            };
            l.redraw_page = [this, which] { fv::draw_list(ed_, which); };
            l.go_to_first = [this, which] { fv::draw_list(ed_, which); };
        }
    }

    // ---- focus -----------------------------------------------------------------
    // The focus order 1, 3, 4, 5, 6 (7), round; without lists 1, 5, 6 (7).
    int next_focus(int from, int step) const {
        std::vector<int> order = {NAME_FIELD};
        if (fv::lists_exist(ed_)) order.insert(order.end(), {FILE_LIST, DIR_LIST});
        order.insert(order.end(), {OK_BUTTON, SIXTH});
        if (start_.mode == DialogMode::SaveAs) order.push_back(SEVENTH);
        auto it = std::find(order.begin(), order.end(), from);
        const int n = static_cast<int>(order.size());
        // A focus missing from the order, such as a list's when no lists exist, counts as the
        // first place; Tab then goes to OK.
        const int i = it == order.end() ? 0 : static_cast<int>(it - order.begin());
        // Adding n before the second remainder handles a negative step, since the C++ remainder
        // keeps the sign. With five stops, Shift+Tab from the name field gives -1 % 5 = -1, then
        // 4, the last button.
        return order[static_cast<std::size_t>(((i + step) % n + n) % n)];
    }
    // What taking the focus does: a list marks its current item.
    void enter_focus() {
        const int code = focus();
        if (is_list(code)) {
            // The last list to have the focus is remembered, so that OK and typed letters still
            // have a list to act on while a button holds the focus.
            f_.active_list = static_cast<std::uint8_t>(code);
            const ListScroller& l = fv::list_of(ed_, code);
            if (l.list_count > 0) mark(code, l.list_current);
        }
        fv::draw_dialog_buttons(ed_);
    }
    void set_focus(int code) {
        const int old = focus();
        // Taking a focus already held still runs enter_focus. After the lists were rebuilt this
        // marks the new current item and brings the name field into line with it.
        if (old == code) {
            enter_focus();
            return;
        }
        if (is_list(old)) {
            const ListScroller& l = fv::list_of(ed_, old);
            if (l.list_count > 0) fv::draw_item(ed_, old, l.list_current, false);
        }
        if (old == NAME_FIELD) fv::draw_name_line(ed_);
        ed_.dialog.focus = static_cast<std::uint8_t>(code);
        enter_focus();
    }

    // ---- acting ------------------------------------------------------------------
    void act(int a) {
        switch (a) {
        case action::HELP: open_help(ed_); break;
        case ACT_NAME: set_focus(NAME_FIELD); break;
        case ACT_FILES:
        case ACT_DIRS:
            if (fv::lists_exist(ed_)) set_focus(a);
            break;
        case ACT_OK:
            // Moving the focus to the button leaves name_pending alone, so ok_button still knows
            // whether a typed name is waiting.
            set_focus(OK_BUTTON);
            ok_button(DialogResult::Ok);
            break;
        case ACT_SIXTH:
            set_focus(SIXTH);
            if (start_.mode == DialogMode::SaveAs)
                ok_button(DialogResult::WithLineBreaks);
            else
                finish(DialogResult::Cancelled);
            break;
        case ACT_SEVENTH:
            if (start_.mode == DialogMode::SaveAs) finish(DialogResult::Cancelled);
            break;
        case ACT_ENTER:
            // Enter on a list opens its item; on a button it calls act once more with the focus as
            // the code, for example 5 for OK. Enter in the name field is dealt with by
            // name_field_step.
            if (is_list(focus()))
                open_item(focus());
            else if (focus() >= OK_BUTTON)
                act(focus());
            break;
        case ACT_ESC: finish(DialogResult::Cancelled); break;
        case ACT_TAB: set_focus(next_focus(focus(), 1)); break;
        case ACT_SHIFT_TAB: set_focus(next_focus(focus(), -1)); break;
        default: break;
        }
    }

    // OK (or With Line Breaks in Save As).
    void ok_button(DialogResult r) {
        // Outside Save As a waiting typed name goes before the list. Both calls finish the dialog
        // themselves when a file is chosen, or leave it open after an error or a change of
        // directory.
        if (start_.mode != DialogMode::SaveAs) {
            if (f_.name_pending)
                accept_typed_name();
            else
                open_item(f_.active_list);
            return;
        }
        // Save As confirms nothing unless the typed name was accepted as a file name. A directory
        // or a pattern merely rebuilds the lists, and an empty name has already ended the dialog
        // as cancelled. Without a waiting name, the target chosen earlier is used.
        if (f_.name_pending && accept_typed_name() != Accept::Named) return;
        if (f_.dialog_target.file_name.empty()) {
            show_message(MSG_ILLEGAL_FILE_NAME);
            set_focus(NAME_FIELD);
            return;
        }
        finish(r);
    }

    // ---- the name field ------------------------------------------------------------
    void name_field_step() {
        ed_.dialog.content_right = fv::FIELD_RIGHT;
        // The flag holds for one edit: it is handed to the field and cleared first, so that an
        // error during this step can set it anew.
        const bool after_error = f_.after_name_error;
        f_.after_name_error = false;
        const FieldEnd e = edit_file_name_field(ed_, f_.name_field,
                                                ScreenPos{fv::NAME_ROW, fv::FIELD_COL}, after_error);
        const Key& k = e.key;
        if (k.mouse) {
            // Leaving the field by mouse makes its text the waiting name, which a click on OK then
            // accepts. A click that marks a list item clears the flag again through mark.
            f_.name_pending = true;
            fv::draw_name_line(ed_);
            const ScreenPos cell = pointer_cell(ed_);
            act(hotspot_dispatch(ed_, cell.row, cell.col));
            return;
        }
        if (k.extended) {
            if (k.code == scan::F1) {
                f_.name_pending = true;
                open_help(ed_);
                return;
            }
            if (k.code == 0x0F) {  // Shift+Tab checks the name first
                const ProbeResult r = validate_file_name(fs(), f_.name_field);
                // A name that doesn't exist passes as well as one that does; other outcomes of the
                // check keep the focus in the field.
                if (!r.found() && !r.missing()) {
                    name_error(message_for(ed_, r.error));
                    return;
                }
                f_.name_pending = true;
                act(ACT_SHIFT_TAB);
                return;
            }
            if (e.action == ACT_OK || (start_.mode == DialogMode::SaveAs && e.action == ACT_SIXTH)) {
                // Alt+O (and Alt+W) accept the name as Enter does; in Save As they
                // then act as their button.
                const Accept out = accept_typed_name();
                // Named is the one outcome that leaves Save As open with a usable name, so it is
                // finished here with the button's result. In the other modes accept_typed_name has
                // already ended the dialog if a file was chosen.
                if (start_.mode == DialogMode::SaveAs && out == Accept::Named)
                    finish(e.action == ACT_OK ? DialogResult::Ok : DialogResult::WithLineBreaks);
                return;
            }
            if (e.action != 0) {
                f_.name_pending = true;
                act(e.action);
            }
            return;
        }
        switch (k.code) {
        case 0x0D: accept_typed_name(); return;
        case 0x09: act(ACT_TAB); return;
        case 0x1B: finish(DialogResult::Cancelled); return;
        default: {
            const int a = hotkey_index(upper_ascii(k.code), ed_.dialog.hotkey_string);
            if (a != 0) {
                f_.name_pending = true;
                act(a);
            }
            return;
        }
        }
    }

    // An error about the typed name: shown, then the field keeps the name and the focus.
    void name_error(MessageValue v) {
        show_message(v);
        f_.after_name_error = true;
        // The name may have been accepted from the OK button, in which case the focus has to come
        // back to the field.
        if (focus() != NAME_FIELD) set_focus(NAME_FIELD);
    }

    // Moves the process to the directory, then reads the path back, so that dir_path holds the
    // host's form and not the typed text. A failure is reported as an error about the typed name
    // and leaves dir_path as it was.
    bool change_directory(const std::string& dir) {
        if (int err = fs().change_dir(dir)) {
            name_error(message_for_errno(ed_, err, IoDirection::Read, MissingIs::Directory));
            return false;
        }
        fs().current_dir(f_.dialog_target.dir_path);
        return true;
    }

    // After a change of directory or pattern: the lists again, the focus to the
    // file list when it has items, else to the name field.
    Accept lists_changed() {
        const std::uint16_t code = rebuild_lists();
        const bool failed = code != 0 && code != MSG_FILE_LIMIT;
        set_focus(!failed && f_.file_list.list_count > 0 ? FILE_LIST : NAME_FIELD);
        return Accept::Rebuilt;
    }

    Accept accept_typed_name() {
        const std::string name = f_.name_field;
        if (name.empty()) {
            finish(DialogResult::Cancelled);
            return Accept::Ended;
        }
        if (has_drive_prefix(name)) {  // no drives on this host
            name_error(MSG_INVALID_DRIVE);
            return Accept::Stay;
        }
        FileInfo info;
        if (fs().stat(name, info) == 0 && info.type == FileType::Directory) {
            if (!change_directory(name)) return Accept::Stay;
            return lists_changed();
        }
        const ProbeResult probe = validate_file_name(fs(), name);
        if (!probe.found() && !probe.missing()) {
            name_error(message_for(ed_, probe.error));
            return Accept::Stay;
        }
        const bool loading = start_.mode != DialogMode::SaveAs;
        // A pattern normally matches no file of that exact name, so it must not be offered for
        // creation; it goes on to the pattern test below.
        if (loading && probe.missing() && !is_pattern(name)) return accept_missing(name);

        const std::string dir = dir_part(name);
        const bool moved = !dir.empty();
        if (moved && !change_directory(dir)) return Accept::Stay;
        const std::string base = base_name(name);
        if (is_pattern(base)) {
            f_.file_pattern = base;
            return lists_changed();
        }
        if (loading) {
            // The size comes from the probe made before the directory changed. Probing the typed
            // name again here would resolve a relative path against the new directory.
            if (!fits_in_arena(ed_, probe.info.size, start_.mode)) {
                name_error(MSG_NOT_ENOUGH_MEMORY_FOR_FILE);
                return Accept::Stay;
            }
            f_.dialog_target.file_name = base;
            finish(DialogResult::Ok);
            return Accept::Ended;
        }
        // Save As: the name is chosen; OK or With Line Breaks confirms it.
        if (moved) rebuild_lists();
        // OK now gives this name either way: with no waiting name it uses the target, and with one
        // it accepts the bare name again, which has no directory part left to follow.
        f_.dialog_target.file_name = base;
        f_.name_field = base;
        f_.overwrite_check = true;
        fv::draw_name_line(ed_);
        set_focus(OK_BUTTON);
        return Accept::Named;
    }

    // A typed name that does not exist, in Open or Merge.
    Accept accept_missing(const std::string& name) {
        // Merge needs existing text to insert, so creating a file is not offered.
        if (start_.mode == DialogMode::Merge) {
            name_error(MSG_CANT_MERGE_MISSING);
            return Accept::Stay;
        }
        dos_error_box(ed_, MSG_FILE_DOES_NOT_EXIST_CREATE);
        const std::uint8_t focus_before = focus();
        const bool create = yes_no_box(ed_) == FOCUS_FIRST;
        // The box used the dialog's focus for its buttons.
        ed_.dialog.focus = focus_before;
        redraw();
        if (!create) {
            // The typed name stays in the field, which keeps the focus.
            f_.after_name_error = true;
            set_focus(NAME_FIELD);
            return Accept::Stay;
        }
        // The new file's directory is where it will be written: the name keeps
        // only its last part.
        const std::string dir = dir_part(name);
        if (!dir.empty()) f_.dialog_target.dir_path = normalize_path(f_.dialog_target.dir_path, dir);
        f_.dialog_target.file_name = base_name(name);
        finish(DialogResult::Ok);
        return Accept::Ended;
    }

    // ---- lists -------------------------------------------------------------------------
    void open_item(int which) {
        if (!fv::lists_exist(ed_)) return;
        const ListScroller& l = fv::list_of(ed_, which);
        if (l.list_count <= 0) return;
        const FileListEntry entry = fv::entry_of(ed_, which, l.list_current);
        if (entry.kind == EntryKind::Directory) {
            if (int err = fs().change_dir(entry.name)) {
                show_message(message_for_errno(ed_, err, IoDirection::Read, MissingIs::Directory));
                return;
            }
            fs().current_dir(f_.dialog_target.dir_path);
            rebuild_lists();
            // The focus is often here already; set_focus then marks the first item of the new
            // list.
            set_focus(DIR_LIST);
            return;
        }
        // The file may have gone or changed since the list was read, so it is looked up again by
        // its full path, which also gives its present size.
        const ProbeResult probe = probe_file(fs(), join_path(f_.dialog_target.dir_path, entry.name));
        if (!probe.found()) {
            show_message(message_for(ed_, probe.error));
            return;
        }
        if (start_.mode != DialogMode::SaveAs) {
            if (!fits_in_arena(ed_, probe.info.size, start_.mode)) {
                show_message(MSG_NOT_ENOUGH_MEMORY_FOR_FILE);
                return;
            }
            f_.dialog_target.file_name = entry.name;
            finish(DialogResult::Ok);
            return;
        }
        f_.dialog_target.file_name = entry.name;
        f_.name_field = entry.name;
        f_.name_pending = false;
        f_.overwrite_check = true;
        // The dialog stays open with OK focused, so choosing an existing file in Save As still
        // takes a second step to confirm.
        set_focus(OK_BUTTON);
        fv::draw_name_line(ed_);
    }

    // A printable key outside the name field: the next item of the active list
    // that begins with it.
    void type_ahead(char32_t ch) {
        const int which = is_list(focus()) ? focus() : f_.active_list;
        if (!fv::lists_exist(ed_)) return;
        ListScroller& l = fv::list_of(ed_, which);
        // Positions in the search are relative to the list, while the entries are shared. With 5
        // files and 3 directories the directory search starts at entry 5, and a result of 1 means
        // entry 6.
        const std::size_t base = which == FILE_LIST ? 0 : f_.file_count;
        const int found = find_by_initial(f_.entries, base, static_cast<std::size_t>(std::max(l.list_count, 0)),
                                          l.list_current, ch, ed_.platform.code_page());
        if (found < 0) return;
        const bool focused = focus() == which;
        if (found >= l.list_top && found <= l.list_bottom) {
            if (focused)
                move_mark(which, found);
            else
                l.list_current = found;
            return;
        }
        // An item off the page becomes its top line, and the page may then be short: in a list of
        // 40, item 38 gives list_top 38 and list_bottom 39.
        l.list_top = found;
        l.list_bottom = std::min(found + fv::PAGE_SPAN, l.list_count - 1);
        l.list_current = found;
        fv::draw_list(ed_, which);
        // Without the focus the position changes but the name field does not.
        if (focused) mark(which, found);
    }

    // ---- keys outside the name field ------------------------------------------------
    // A press is taken when the key reader reports it, once: the handlers that
    // follow a held button track it themselves, and polling the button here
    // again would run a press that is merely still held over and over.
    void other_step() {
        ed_.dialog.mouse_action = 0;
        Key k = read_dialog_key(ed_);
        if (k.mouse) {
            if (!ed_.platform.mouse_state().left_down) return;  // a release ends a press handled before
            const ScreenPos cell = pointer_cell(ed_);
            act(hotspot_dispatch(ed_, cell.row, cell.col));
            return;
        }
        // An extended key that carries a character counts as text and skips this branch. The
        // repeat filter may hand back a different key, so its kind is tested again before the scan
        // code is used.
        if (k.extended && k.cp == 0) {
            k = repeat_filter(ed_, k);
            if (!k.extended) return handle_character(k);
            if (k.code == scan::F1) return act(action::HELP);
            if (k.code == 0x0F) return act(ACT_SHIFT_TAB);
            // The list has first claim on an extended key; what it does not use is tried as an Alt
            // hot key.
            if (is_list(focus()) && list_key(fv::list_of(ed_, focus()), k.code)) return;
            if (const int a = alt_hotkey(ed_, k.code)) act(a);
            return;  // an extended key the lists do not use
        }
        handle_character(k);
    }

    // Printable characters go to the list search before hot keys are tried, so a plain O looks for
    // a name and does not press OK. Control codes are left for the hot-key string: Enter, 0x0D, is
    // at position 8 and becomes ACT_ENTER.
    void handle_character(const Key& k) {
        // A letter beyond ASCII finds a name by the character it shows as.
        if (k.cp != 0) return type_ahead(k.cp);
        if (k.code >= 0x20 && k.code != 0x7F) {
            type_ahead(k.code < 0x80 ? char32_t(k.code) : code_page_to_unicode(k.code, ed_.platform.code_page()));
            return;
        }
        if (const int a = hotkey_index(k.code, ed_.dialog.hotkey_string)) act(a);
    }

    // ---- mouse ----------------------------------------------------------------------------
    int on_arrow(int which, std::uint8_t scan_code) {
        // The list takes the focus before the key is sent, so that mark_item shows the movement.
        // Returning NONE leaves act with nothing to do after the button is released.
        if (!fv::lists_exist(ed_)) return action::NONE;
        const bool had = focus() == which;
        if (!had) set_focus(which);
        ListScroller& l = fv::list_of(ed_, which);
        hold_repeat(ed_, [&] { list_key(l, scan_code); }, had);
        return action::NONE;
    }

    int on_track(int which, ScreenPos p) {
        if (!fv::lists_exist(ed_)) return action::NONE;
        const bool had = focus() == which;
        if (!had) set_focus(which);
        ListScroller& l = fv::list_of(ed_, which);
        const int count = std::max(l.list_count, 0);
        // The thumb's row follows from the current item's place among the others: item 5 of 11 is
        // passed as 5 out of 10. The range is kept at 1 or more, even for an empty or single-item
        // list.
        const int thumb = fv::LIST_TOP_ROW +
                          scroll_thumb_offset(static_cast<std::uint64_t>(count > 0 ? l.list_current : 0),
                                              static_cast<std::uint64_t>(count > 1 ? count - 1 : 1),
                                              fv::LIST_TOP_ROW, fv::LIST_BOTTOM_ROW);
        if (p.row == thumb) return action::NONE;
        // The direction is chosen once, before repeating starts, so it stays the same while the
        // button is held, even as the thumb moves.
        const std::uint8_t key = p.row < thumb ? scan::PGUP : scan::PGDN;
        hold_repeat(ed_, [&] { list_key(l, key); }, had);
        return action::NONE;
    }

    int on_item(int which, ScreenPos p) {
        if (!fv::lists_exist(ed_)) return action::NONE;
        ListScroller& l = fv::list_of(ed_, which);
        const int index = l.list_top + (p.row - fv::LIST_TOP_ROW);
        if (index >= l.list_count) return action::NONE;  // below the last item
        // A click on the item already current in the focused list opens it; a first click
        // elsewhere just marks. The test must come before the focus changes, or a click that
        // merely enters the list would open its item.
        if (focus() == which && index == l.list_current) return ACT_ENTER;
        if (focus() != which) set_focus(which);
        // set_focus has marked the list's old current item, so the mark moves only if another one
        // was clicked.
        if (index != l.list_current) move_mark(which, index);
        const int left = which == FILE_LIST ? fv::FILE_LIST_LEFT : fv::DIR_LIST_LEFT;
        const int right = which == FILE_LIST ? fv::FILE_LIST_RIGHT : fv::DIR_LIST_RIGHT;
        // Dragging moves the mark along the visible items. Cells outside the list, and rows below
        // its last item, leave it where it is.
        track_mouse(ed_, [&](ScreenPos cell) {
            if (cell.row < fv::LIST_TOP_ROW || cell.row > fv::LIST_BOTTOM_ROW || cell.col < left || cell.col > right)
                return true;
            const int i = l.list_top + (cell.row - fv::LIST_TOP_ROW);
            if (i < l.list_count && i != l.list_current) move_mark(which, i);
            return true;
        });
        return action::NONE;
    }

    ButtonList buttons() const {
        if (start_.mode == DialogMode::SaveAs) return fv::SAVE_AS_BUTTONS;
        return fv::OPEN_BUTTONS;
    }

    // Gives the focus code of the button under the cell, or 0 between buttons and on other rows.
    // The spans are in button order, so the first is OK_BUTTON and the next ones count up from it.
    int button_at(ScreenPos cell) const {
        if (cell.row != fv::BUTTON_ROW) return 0;
        const auto spans = button_spans(fv::first_button_col(start_.mode), buttons());
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (cell.col >= spans[i].first_col && cell.col <= spans[i].last_col) return OK_BUTTON + static_cast<int>(i);
        return 0;
    }

    int on_buttons(ScreenPos p) {
        const int b = button_at(p);
        if (b == 0) return action::NONE;
        set_focus(b);
        DialogState& d = ed_.dialog;
        // The content columns are narrowed to the button row while the press is tracked and put
        // back before returning, since the caller carries out the action afterwards.
        const std::uint8_t left = d.content_left, right = d.content_right;
        d.content_left = static_cast<std::uint8_t>(fv::first_button_col(start_.mode));
        d.content_right = 67;
        const int acted = track_button_press(ed_, buttons(), OK_BUTTON,
                                             [this](ScreenPos c) { return button_at(c); }, ReleaseRule::FocusedActs);
        d.content_left = left;
        d.content_right = right;
        return acted;
    }

    // Ties screen areas, with both ends included, to actions. A handler returns a code for act, or
    // NONE when it has done the work itself. The neutral area encloses all the entries before it
    // and the last one covers the whole screen, so these two stay at the end, behind the specific
    // ones.
    void make_hotspots() {
        HotspotTable& t = hotspots_;
        t.clear();
        // The handler is captured by value because the parameter is gone by the time the hot spot
        // is used.
        auto add = [&t](int top, int bottom, int left, int right, std::function<int(ScreenPos)> fn) {
            t.push_back(HotspotItem{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(bottom),
                                    static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(right), 0,
                                    [fn](Editor&, std::uint8_t, ScreenPos p) { return fn(p); }});
        };
        add(2, 2, 65, 65, [](ScreenPos) { return action::HELP; });
        add(3, 3, 12, 65, [](ScreenPos) { return ACT_NAME; });
        add(6, 6, 12, 37, [this](ScreenPos) { return fv::lists_exist(ed_) ? ACT_FILES : action::NONE; });
        add(6, 6, 44, 65, [this](ScreenPos) { return fv::lists_exist(ed_) ? ACT_DIRS : action::NONE; });
        add(16, 16, 65, 65, [this](ScreenPos) { return on_arrow(DIR_LIST, scan::DOWN); });
        add(8, 8, 65, 65, [this](ScreenPos) { return on_arrow(DIR_LIST, scan::UP); });
        add(16, 16, 37, 37, [this](ScreenPos) { return on_arrow(FILE_LIST, scan::DOWN); });
        add(8, 8, 37, 37, [this](ScreenPos) { return on_arrow(FILE_LIST, scan::UP); });
        add(9, 15, 37, 37, [this](ScreenPos p) { return on_track(FILE_LIST, p); });
        add(9, 15, 65, 65, [this](ScreenPos p) { return on_track(DIR_LIST, p); });
        add(20, 20, 12, 66, [this](ScreenPos p) { return on_buttons(p); });
        add(8, 16, 46, 63, [this](ScreenPos p) { return on_item(DIR_LIST, p); });
        add(8, 16, 14, 35, [this](ScreenPos p) { return on_item(FILE_LIST, p); });
        t.push_back(neutral_hotspot(2, 21, 9, 68));
        t.push_back(whole_screen_hotspot());
    }
};

}  // namespace

// Returns just how the dialog ended; the chosen directory and name are left in
// ed.files.dialog_target. The directory there can have changed even when the user cancelled.
DialogResult run_file_dialog(Editor& ed, const FileDialogStart& start) {
    FileDialog dialog(ed, start);
    return dialog.run();
}

}  // namespace tdx
