// Find and Repeat Last Find: the decoded strings, the search from the cursor
// and the placement of the match in the window.
#include <cassert>

#include "screen/window_render.h"
#include "search/search.h"
#include "search/search_text.h"
#include "editor/editor.h"
#include "editor/loop.h"
#include "text/cursor_movement.h"
#include "text/selection.h"
#include "ui/message_box.h"

namespace tdx {

namespace {

constexpr std::string_view NOT_FOUND = "Did not find the search string.";

// The document's bytes from `first` to its end mark (excluded), as the arena
// holds them at this moment.
TextView document_view(const TextStore& store, TextPos first, TextPos text_end) {
    TextView view;
    view.first = first;
    int n = 0;
    store.arena.for_each_span(first, text_end, [&](const std::uint8_t* data, std::size_t size) {
        assert(n < 2);
        if (n < 2) view.spans[std::size_t(n++)] = std::span<const std::uint8_t>(data, size);
    });
    return view;
}

Next run_find(Editor& ed) {
    decode_search_strings(ed);
    ed.search.search_from_cursor = false;  // a match at the cursor is not found again
    if (find_next(ed))
        show_match(ed);
    else
        message_box(ed, NOT_FOUND);
    restore_search_strings(ed);
    // The cursor stands on the match's first character; nothing stays highlighted.
    ed.selection.clear();
    return Next::RefreshAndLoop;
}

// The decoded string with each of its CR LF pairs (the line-break escape) as `brk`.
std::string with_line_break(const std::string& decoded, std::string_view brk) {
    std::string out;
    out.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') {
            out += brk;
            ++i;
        } else {
            out.push_back(decoded[i]);
        }
    }
    return out;
}

// Both strings in the current document's encoding, where they were typed for the other.
void convert_to_document(Editor& ed) {
    SearchState& s = ed.search;
    if (s.strings_utf8 == ed.doc().utf8) return;
    s.find_string = convert_encoding(s.find_string, ed.doc().utf8, ed.platform.code_page());
    s.change_string = convert_encoding(s.change_string, ed.doc().utf8, ed.platform.code_page());
}

}  // namespace

void match_search_strings_to_document(Editor& ed) {
    if (ed.search.decoded) return;
    convert_to_document(ed);
    ed.search.strings_utf8 = ed.doc().utf8;
}

void decode_search_strings(Editor& ed) {
    SearchState& s = ed.search;
    if (s.decoded) return;
    s.typed_find = s.find_string;
    s.typed_change = s.change_string;
    s.find_string = decode_search_escapes(s.typed_find);
    s.change_string = decode_search_escapes(s.typed_change);
    // The letters in the document's own encoding (the typed forms keep theirs).
    convert_to_document(ed);
    // The line-break escape stands for the document's own line break.
    if (ed.doc().lf_breaks) {
        s.find_string = with_line_break(s.find_string, line_break_text(ed.doc()));
        s.change_string = with_line_break(s.change_string, line_break_text(ed.doc()));
    }
    s.decoded = true;
}

void restore_search_strings(Editor& ed) {
    SearchState& s = ed.search;
    if (!s.decoded) return;
    s.find_string = s.typed_find;
    s.change_string = s.typed_change;
    s.decoded = false;
}

TextPos find_occurrence(Editor& ed, TextPos from, MatchRule rule) {
    const Document& d = ed.doc();
    if (from >= d.text_end) return NULL_POS;
    // One byte before `from` is in view for the rule on lone CR and LF bytes.
    const TextPos first = from > d.text_start ? from - 1 : from;
    const TextView view = document_view(ed.text, first, d.text_end);
    if (rule == MatchRule::AnyLineBreak) return d.lf_breaks ? find_lf_break(view, from) : find_line_break_pair(view, from);
    return find_pattern(view, ed.search.find_string, from, d.text_start);
}

bool find_next(Editor& ed, MatchRule rule) {
    SearchState& s = ed.search;
    Document& d = ed.doc();
    const TextPos from = s.search_from_cursor ? d.cursor : d.cursor + 1;
    s.search_from_cursor = false;
    const TextPos hit = find_occurrence(ed, from, rule);
    SelectionState& sel = ed.selection;
    if (hit == NULL_POS) {
        sel.clear_range();
        return false;
    }
    const std::uint64_t length =
        rule == MatchRule::AnyLineBreak ? std::uint64_t(ed.text.line_break_length(hit)) : s.find_string.size();
    d.cursor = hit;
    sel.sel_start = hit;
    sel.sel_end = hit + length - 1;
    return true;
}

void show_match(Editor& ed) {
    if (cursor_below_window(ed))
        place_cursor_row(ed, 2);
    else
        locate_cursor(ed);
}

Next cmd_find(Editor& ed) {
    if (!search_dialog(ed, SearchMode::Find)) return Next::RefreshAndLoop;
    return run_find(ed);
}

Next cmd_repeat_find(Editor& ed) {
    if (ed.search.find_string.empty()) return cmd_find(ed);
    return run_find(ed);
}

}  // namespace tdx
