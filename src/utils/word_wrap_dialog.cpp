// The Word Wrap dialog: three options, OK and Cancel.
#include "utils/word_wrap_dialog.h"

#include <array>
#include <string_view>

#include "screen/display_modes.h"
#include "screen/row_layout.h"
#include "screen/split_screen.h"
#include "screen/window_render.h"
#include "editor/editor.h"
#include "text/cursor_movement.h"
#include "ui/dialog.h"

namespace tdx {

namespace {

// Box: columns 24 to 54, rows 9 to 15, the rule on row 13.
constexpr BoxSpec WRAP_BOX{25, 28, 13, 4};
// These are absolute screen cells and are not derived from each other: the options take rows 10 to
// 12, while the buttons stand on BOX_TOP + 5 = 14. Moving the box therefore means changing
// OPTION_ROW, the columns and the literal 24 and 54 in build_hotspots() together.
constexpr int BOX_TOP = 9;
constexpr int OPTION_ROW = 10;
constexpr int OPTION_COL = 26;
constexpr int OPTION_LAST_COL = 52;
constexpr int BUTTON_COL = 31;
constexpr int HELP_MARK_COL = 51;

// The order is fixed by use: an option's index is the value stored in settings.word_wrap, its row
// offset from OPTION_ROW, and its action code less one.
constexpr std::array<std::string_view, 3> OPTIONS = {" At _Screen Width", " At _Print Width", " At Column _250"};
constexpr std::array<std::string_view, 2> BUTTONS = {"_OK", "_Cancel"};
// Button i has focus code FOCUS_OK + i, in the order of BUTTONS. Starting at 2 leaves 0 free to
// mean that no button was hit.
constexpr std::uint8_t FOCUS_OK = 2;
constexpr std::uint8_t FOCUS_CANCEL = 3;

// Action codes: positions in the hot-key string.
constexpr int ACT_OK = 4, ACT_CANCEL = 5, ACT_TAB = 6, ACT_SHIFT_TAB = 7, ACT_ENTER = 8, ACT_ESC = 9;
// S, P and 2 stand first, so the options arrive in act() as 1 to 3 and O as 4, which is ACT_OK. A
// key inserted here shifts every code after it.
const HotkeyString HOTKEYS = "SP2OC\x09\x0F\x0D\x1B";

std::uint8_t byte(int v) { return static_cast<std::uint8_t>(v); }

// The current document's window laid out again from a whole row.
class WordWrapDialog {
public:
    explicit WordWrapDialog(Editor& ed) : ed_(ed) {}

    void run() {
        DialogState& d = ed_.dialog;
        d.help_topic = help_topic_of('U', 'W');
        d.hotkey_string = HOTKEYS;
        build_hotspots();
        d.hotspot_table = &table_;
        // Taken once: after help the dialog is drawn again with the choice
        // shown, and Cancel still goes back to the mode the windows are laid
        // out with.
        wrap_before_ = ed_.settings.word_wrap;
        DialogLoop loop;
        loop.draw = [this] { draw(); };
        loop.act = [this](int a) { return act(a); };
        loop.other_key = [this](const Key& k) {
            if (k.extended && (k.code == scan::UP || k.code == scan::DOWN)) {
                const int n = static_cast<int>(OPTIONS.size());
                // Up adds n - 1 instead of subtracting 1, so the left side of % stays
                // non-negative: with three options, Up from 0 gives (0 + 2) % 3 = 2, and Down from
                // 2 gives 3 % 3 = 0.
                choose((ed_.settings.word_wrap + (k.code == scan::UP ? n - 1 : 1)) % n);
            }
            return LoopStep::Continue;
        };
        run_dialog_loop(ed_, loop);
        // The table is a member of this object, which word_wrap_dialog() makes as a temporary, so
        // the pointer must be out of the shared dialog state before run() returns.
        d.hotspot_table = nullptr;
    }

private:
    Editor& ed_;
    std::uint8_t wrap_before_ = 0;
    HotspotTable table_;

    // Drawn at the start and again after help, with the choice as it stands.
    void draw() {
        // The windows are drawn first because the box lies on top of them.
        redraw_windows(ed_);
        ed_.screen.current_role = ColorRole::Box;
        ed_.screen.box.help_mark = true;
        draw_dialog_box(ed_, WRAP_BOX, BoxStyle::Double, BOX_TOP, 0);
        draw_title(ed_, "_Word Wrap...");
        layout_defaults(ed_);
        ed_.dialog.content_left = byte(BUTTON_COL);
        ed_.dialog.button_role_normal = ColorRole::Box;
        ed_.dialog.button_role_focused = ColorRole::Selected;
        // Every draw puts the focus on OK, so coming back from help with Cancel focused moves it.
        // It has to be set before the buttons are drawn.
        ed_.dialog.focus = FOCUS_OK;
        draw_buttons(ed_, BUTTONS);
        draw_options();
    }

    void draw_options() {
        for (std::size_t i = 0; i < OPTIONS.size(); ++i) {
            const std::uint8_t row = byte(OPTION_ROW + int(i));
            const bool chosen = ed_.settings.word_wrap == i;
            put_cell(ed_, ScreenPos{row, byte(OPTION_COL)}, '(', ColorRole::Box);
            // The blank matters as much as the mark: it wipes the old mark when the choice moves
            // to another row.
            put_cell(ed_, ScreenPos{row, byte(OPTION_COL + 1)}, chosen ? 0x07 : ' ', ColorRole::Box);
            put_cell(ed_, ScreenPos{row, byte(OPTION_COL + 2)}, ')', ColorRole::Box);
            ed_.screen.current_role = ColorRole::Box;
            draw_label(ed_, ScreenPos{row, byte(OPTION_COL + 3)}, OPTIONS[i]);
        }
    }

    // The setting changes at once, but the text is not wrapped again until finish(true), so trying
    // out options leaves the layout alone.
    void choose(int option) {
        ed_.settings.word_wrap = byte(option);
        draw_options();
    }

    void set_focus(std::uint8_t f) {
        ed_.dialog.focus = f;
        draw_buttons(ed_, BUTTONS);
    }

    // Cancel needs no re-wrap, since the windows were not laid out with the trial choice; putting
    // the number back is enough. OK wraps again even if the choice is unchanged.
    LoopStep finish(bool ok) {
        if (!ok) {
            ed_.settings.word_wrap = wrap_before_;
            return LoopStep::End;
        }
        rewrap_windows(ed_);
        return LoopStep::End;
    }

    LoopStep act(int a) {
        switch (a) {
        case 1:
        case 2:
        case 3:
            choose(a - 1);
            return LoopStep::Continue;
        case ACT_OK:
            set_focus(FOCUS_OK);
            return finish(true);
        case ACT_CANCEL:
            set_focus(FOCUS_CANCEL);
            return finish(false);
        case ACT_TAB:
        case ACT_SHIFT_TAB:
            // With two buttons, forward and backward are the same step, so both keys share this
            // swap.
            set_focus(ed_.dialog.focus == FOCUS_OK ? FOCUS_CANCEL : FOCUS_OK);
            return LoopStep::Continue;
        case ACT_ENTER:
            return finish(ed_.dialog.focus == FOCUS_OK);
        case ACT_ESC:
            return finish(false);
        default:
            return LoopStep::Continue;
        }
    }

    void build_hotspots() {
        table_.clear();
        table_.push_back(HotspotItem{byte(OPTION_ROW), byte(OPTION_ROW + 2), byte(OPTION_COL), byte(OPTION_LAST_COL), 0,
                                     [this](Editor&, std::uint8_t, ScreenPos p) {
                                         // One hotspot covers all three rows, and the clicked row
                                         // picks the option: row 11 gives 11 - 10 = 1, the print
                                         // width.
                                         const int option = p.row - OPTION_ROW;
                                         if (option != ed_.settings.word_wrap) choose(option);
                                         wait_button_up(ed_);
                                         return action::NONE;
                                     }});
        const std::vector<ButtonSpan> spans = button_spans(BUTTON_COL, BUTTONS);
        const std::uint8_t button_row = byte(BOX_TOP + 5);
        // The handlers run after build_hotspots() has returned, so each holds its own copy of
        // spans and button_row; a reference to these locals would dangle.
        for (std::size_t i = 0; i < spans.size(); ++i)
            table_.push_back(HotspotItem{button_row, button_row, byte(spans[i].first_col), byte(spans[i].last_col),
                                         byte(FOCUS_OK + int(i)), [this, spans, button_row](Editor&, std::uint8_t code, ScreenPos) {
                                             if (ed_.dialog.focus != code) set_focus(code);
                                             auto button_at = [&](ScreenPos c) {
                                                 if (c.row != button_row) return 0;
                                                 for (std::size_t j = 0; j < spans.size(); ++j)
                                                     if (c.col >= spans[j].first_col && c.col <= spans[j].last_col)
                                                         return int(FOCUS_OK + j);
                                                 return 0;
                                             };
                                             const int acts = track_button_press(ed_, BUTTONS, FOCUS_OK, button_at,
                                                                                 ReleaseRule::FocusedActs);
                                             // The pressed button already has the focus, so
                                             // reporting Enter sends the click down the same path
                                             // in act() as the key.
                                             return acts == 0 ? action::NONE : ACT_ENTER;
                                         }});
        table_.push_back(HotspotItem{byte(BOX_TOP), byte(BOX_TOP), byte(HELP_MARK_COL), byte(HELP_MARK_COL), 0,
                                     [](Editor&, std::uint8_t, ScreenPos) { return action::HELP; }});
        // This entry covers the whole box, including the areas pushed before it, so keep it and
        // the screen-wide one after the specific entries.
        table_.push_back(neutral_hotspot(BOX_TOP, BOX_TOP + 6, 24, 54));
        table_.push_back(whole_screen_hotspot());
    }
};

}  // namespace

Next word_wrap_dialog(Editor& ed) {
    WordWrapDialog(ed).run();
    return Next::RefreshAndLoop;
}

}  // namespace tdx
