// The text arena: one block of memory, obtained once, that holds the support
// files' data, file 1, file 2, the free space, the clipboard and the guard
// paragraph. Every position the rest of the editor sees is a logical position of
// the packed layout (file 2 right after file 1's end marker, the free space
// between `used_top` and `clip_start`). Physically that free space is a gap that
// follows the edit point, so an edit costs the distance from the previous edit,
// not the size of the rest of the arena. All reads and writes of text go through
// the accessors here; nothing else holds a pointer into the block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tdx {

// A logical byte position in the arena.
using TextPos = std::uint64_t;
// The null position: used only for `sel_start` when nothing is highlighted.
constexpr TextPos NULL_POS = ~TextPos{0};

constexpr std::uint8_t END_MARKER = 0x1A;
constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t FORM_FEED = 0x0C;
constexpr std::uint8_t TAB = 0x09;

constexpr std::uint64_t PARAGRAPH = 16;
// The smallest arena start-up accepts: 5120 paragraphs.
constexpr std::uint64_t MIN_ARENA_SIZE = 5120 * PARAGRAPH;
// The default arena: reserved address space, touched only as text fills it.
constexpr std::uint64_t DEFAULT_ARENA_SIZE = 512ull << 20;

// Entries of a window's row-start table (48 visible rows of 50-line mode and room to spare).
constexpr int ROW_START_ENTRIES = 52;

// The memory block with its movable gap. The used bytes below `clip_start`
// are stored as: the bytes before the gap (logical == physical), the gap (the
// free bytes), then `gap_above()` bytes of text that sit `gap_len()` higher
// than their logical position. Everything else (support data, the clipboard,
// the guard) is at logical == physical. So logical p maps to p + gap_len when
// gap_pos <= p < gap_pos + gap_above, else to p. Logical positions in the free
// space have no storage of their own; with the gap at the end of the used text
// (gap_above() == 0) the whole layout is physically the packed one.
class TextArena {
public:
    TextArena() = default;
    ~TextArena();
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    // Reserves `size` bytes (rounded down to whole paragraphs) without touching
    // them. False when the memory cannot be had or `size` is below the minimum.
    bool reserve(std::uint64_t size);
    std::uint64_t size() const { return size_; }

    std::uint8_t byte_at(TextPos p) const { return base_[physical(p)]; }
    void set_byte(TextPos p, std::uint8_t b) {
        note_change(p);
        base_[physical(p)] = b;
    }
    // Copies [first, first + n) out / in (the range may straddle the gap).
    void read(TextPos first, std::uint64_t n, std::uint8_t* out) const;
    void write(TextPos first, const std::uint8_t* data, std::uint64_t n);
    std::string copy_out(TextPos first, TextPos end) const;
    // Calls fn with the physical spans that make up [first, end), in order (at
    // most two for a range of text: before and after the gap). For saving and searching.
    void for_each_span(TextPos first, TextPos end,
                       const std::function<void(const std::uint8_t*, std::size_t)>& fn) const;

    // The gap: logical position and length (the free bytes), and the number of
    // text bytes stored above it (0 when the gap is at the end of the text).
    TextPos gap_pos() const { return gap_pos_; }
    std::uint64_t gap_len() const { return gap_len_; }
    std::uint64_t gap_above() const { return gap_above_; }
    // Moves the gap so that it starts at logical p, a position of the text (never
    // below its start, at most gap_pos + gap_above); costs |p - gap_pos| bytes of copying.
    void move_gap(TextPos p);
    // Sets up the gap directly with no text above it (start-up and the store's
    // own bookkeeping once the gap is at the end of the text).
    void set_gap(TextPos pos, std::uint64_t len) {
        note_change(0);
        gap_pos_ = pos;
        gap_len_ = len;
        gap_above_ = 0;
    }
    // n bytes at logical p come out of the gap (their contents are undefined);
    // the text from p on moves up by n logically. n <= gap_len.
    void open_at(TextPos p, std::uint64_t n);
    // The n bytes at logical first go into the gap; the text after them moves down.
    void close_range(TextPos first, std::uint64_t n);
    // Writable physical span of the gap, for reading a file straight into it
    // (its first byte is logical gap_pos), or as scratch memory that lasts until
    // the next change of the text or the clipboard.
    std::span<std::uint8_t> gap_span() { return {base_ + gap_pos_, static_cast<std::size_t>(gap_len_)}; }
    // The byte of logical p in memory; the bytes after it are contiguous up to
    // the gap (below it), the end of the text above it, or the end of the arena.
    std::uint8_t* data_at(TextPos p) {
        note_change(p);  // (the bytes from here on may be written)
        return base_ + physical(p);
    }
    const std::uint8_t* data_at(TextPos p) const { return base_ + physical(p); }
    // How many bytes from logical p on lie one after the other in memory (to
    // the gap below it, or to the end of the text moved above it).
    std::uint64_t contiguous_from(TextPos p) const {
        if (p < gap_pos_) return gap_pos_ - p;
        if (p - gap_pos_ < gap_above_) return gap_pos_ + gap_above_ - p;
        return ~std::uint64_t(0) - p;
    }
    // The lowest logical position whose byte may have changed or moved since
    // the last call (NULL_POS: none), for what is kept about the text's
    // layout (the row starts of long paragraphs).
    TextPos take_lowest_change() {
        const TextPos p = lowest_change_;
        lowest_change_ = NULL_POS;
        return p;
    }
    // Counts the changes of the bytes (each call that may change or move one):
    // what was worked out from the text while it stays the same still holds.
    std::uint64_t changes() const { return changes_; }
    // The top n bytes of the gap become text at gap_pos (their contents are
    // what was written there): the text above the gap grows by them.
    void take_gap_top(std::uint64_t n) {
        note_change(gap_pos_);
        gap_len_ -= n;
        gap_above_ += n;
    }
    // Gives the whole memory pages inside the gap at or above physical `from`
    // back to the system (after a large block was freed). The text is untouched.
    void release_pages_above(std::uint64_t from);

private:
    std::uint64_t physical(TextPos p) const { return p - gap_pos_ < gap_above_ ? p + gap_len_ : p; }
    void note_change(TextPos p) {
        ++changes_;
        if (p < lowest_change_) lowest_change_ = p;
    }
    TextPos lowest_change_ = 0;
    std::uint64_t changes_ = 0;
    // Gives back the whole pages of physical [first, end), which hold nothing
    // (a stretch under a megabyte is left alone).
    void release_whole_pages(std::uint64_t first, std::uint64_t end);
    // Moves the n bytes at physical offset `from` to `to`, less than n away
    // (the move overlaps its old place), their whole pages by moving the
    // pages rather than copying them into fresh memory: the memory in use
    // does not grow by the distance. False (nothing moved) where the move is
    // too short for that or the system cannot move pages.
    bool move_overlapping_by_pages(std::uint64_t from, std::uint64_t to, std::uint64_t n);

    std::uint8_t* base_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t page_size_ = 4096;
    bool pages_move_ = true;  // the system has not refused to move pages
    TextPos gap_pos_ = 0;
    std::uint64_t gap_len_ = 0;
    std::uint64_t gap_above_ = 0;
};

// The per-file record.
struct Document {
    std::string dir_path;          // absolute directory of the file
    std::string file_name = "Untitled";  // the name without directory
    TextPos cursor = 0;            // text_start <= cursor <= text_end
    TextPos text_start = 0;
    TextPos text_end = 0;          // position of the document's END_MARKER
    TextPos used_top = 0;          // file 2's END_MARKER; the current document's copy is up to date
    bool modified = false;
    std::uint8_t video_mode = 3;   // 3 colour text, 7 monochrome, 6 large type
    bool omit_eof_marker = false;  // loaded without a final 0x1A and unchanged since
    bool untitled = true;
    std::uint8_t save_format = 0;  // 0 not saved, 1 as is, 2 with line breaks
    std::uint8_t last_view_column = 77;  // 77 normal, 38 large type
    std::uint16_t hscroll = 0;     // text column shown in the window's first column
    std::array<TextPos, ROW_START_ENTRIES> row_start{};  // the window's row-start table
    // An LF document: its line break is the single LF byte (a file whose breaks
    // were all lone LF, or a new document of an editor started with -u), and
    // saving it adds no 0x1A; `lf_end_marker` says its file ended in one, which
    // is then written back.
    bool lf_breaks = false;
    bool lf_end_marker = false;
    // Valid UTF-8 with a multi-byte sequence, or an LF document of valid UTF-8.
    bool utf8 = false;
};

// Whether a save of the document ends with the 0x1A end byte.
inline bool saves_end_marker(const Document& d) {
    return d.lf_breaks ? d.lf_end_marker : !d.omit_eof_marker;
}

// The line break rule over the bytes a, b at a place: the length of the line
// break they start (0 when none): CR LF or LF CR, or in an LF document (`lf`)
// the single LF. Everything that asks what a line break is comes here.
constexpr int line_break_of(std::uint8_t a, std::uint8_t b, bool lf) {
    if (lf) return a == LF ? 1 : 0;
    return (a == CR && b == LF) || (a == LF && b == CR) ? 2 : 0;
}

// The length of the valid UTF-8 sequence at b (2 to 4 bytes, none overlong,
// no surrogate, nothing past U+10FFFF) with `avail` bytes readable there; 0
// for an ASCII byte or bytes that are no such sequence.
constexpr int utf8_sequence_length(const std::uint8_t* b, std::size_t avail) {
    if (avail < 2) return 0;
    const std::uint8_t c = b[0];
    int len = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c == 0xE0) len = 3, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) len = 3;
    else if (c == 0xED) len = 3, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) len = 3;
    else if (c == 0xF0) len = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) len = 4;
    else if (c == 0xF4) len = 4, hi = 0x8F;
    else return 0;
    if (avail < std::size_t(len) || b[1] < lo || b[1] > hi) return 0;
    for (int k = 2; k < len; ++k)
        if ((b[k] & 0xC0) != 0x80) return 0;
    return len;
}
// The code point of a valid sequence of `len` bytes at b.
constexpr char32_t utf8_decode(const std::uint8_t* b, int len) {
    char32_t cp = b[0] & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (b[k] & 0x3F);
    return cp;
}

// The terminal cells a code point takes: 0 for a combining mark (it joins the
// character before it), 2 for a wide East Asian character or emoji, else 1.
int code_point_cells_beyond_latin(char32_t cp);
inline int code_point_cells(char32_t cp) { return cp < 0x300 ? 1 : code_point_cells_beyond_latin(cp); }

// One character of a UTF-8 document starting at b (`avail` bytes readable
// there): a letter (ASCII above the blank, or a valid sequence) with up to
// three combining marks after it, a lone combining mark, or one byte that is
// no valid sequence. `length` its bytes, `cells` the cells it shows in.
struct TextChar {
    int length = 1;
    int cells = 1;
};
TextChar utf8_char_at_general(const std::uint8_t* b, std::size_t avail);
// utf8_char_at: the most common characters of a text answered here (an ASCII
// letter, or a two-byte letter, with no mark after it), the rest by the
// general reading.
inline TextChar utf8_char_at(const std::uint8_t* b, std::size_t avail) {
    if (avail >= 4) {
        const std::uint8_t c0 = b[0];
        auto two_byte = [](const std::uint8_t* m) { return m[0] >= 0xC2 && m[0] < 0xE0 && (m[1] & 0xC0) == 0x80; };
        auto decode_two = [](const std::uint8_t* m) { return char32_t(((m[0] & 0x1F) << 6) | (m[1] & 0x3F)); };
        if (c0 < 0x80) {
            if (c0 <= 0x20 || b[1] < 0x80) return TextChar{};
            if (two_byte(b + 1) && code_point_cells(decode_two(b + 1)) != 0) return TextChar{};
        } else if (two_byte(b) && b[2] < 0x80) {
            const int cells = code_point_cells(decode_two(b));
            return TextChar{2, cells == 0 ? 1 : cells};
        }
    }
    return utf8_char_at_general(b, avail);
}
// The most bytes one character can have (a letter and three marks).
constexpr int MAX_CHAR_BYTES = 16;

// A document's own line break, as Enter inserts it and the formatter writes it.
inline std::string_view line_break_text(const Document& d) { return d.lf_breaks ? "\n" : "\r\n"; }

// What a file's bytes say about the document they make.
struct TextTraits {
    bool lf_breaks = false;  // at least one LF and no CR LF or LF CR pair
    bool utf8 = false;       // valid UTF-8 holding a multi-byte sequence (or an LF document's valid UTF-8)
};
TextTraits detect_text_traits(std::span<const std::uint8_t> bytes);
// Whether the bytes are valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::span<const std::uint8_t> bytes, bool* has_multibyte = nullptr);

// Text in the other encoding: code page bytes as UTF-8 (`to_utf8`), or UTF-8
// characters as code page bytes (one the code page lacks, or has only as a
// control code's glyph, becomes '?'; bytes of no valid sequence stay).
std::string convert_encoding(std::string_view text, bool to_utf8, int code_page);

// How a file comes into the current document.
enum class LoadMode : std::uint8_t { Open, Merge };

// The arena with both documents and the clipboard, and the primitives of the
// packed layout. Positions and numbers are logical throughout. Text changes go
// through open_gap / remove_range (or the algorithms built on them), which keep
// the arena's gap in step with `used_top` and `clip_start`: code outside never
// sets `text_end`, `used_top` or `clip_start` itself.
struct TextStore {
    TextArena arena;
    std::array<Document, 2> docs;  // file 1 and file 2
    int current_doc = 1;           // 1 or 2
    TextPos arena_base = 0;        // start of file 1's text (after the support data)
    TextPos clip_start = 0;        // first byte of the clipboard; arena_end when empty
    TextPos arena_end = 0;         // first byte of the guard paragraph
    // The last support block added (for trim_support_data): its start, data length and spare bytes.
    TextPos support_last_start = NULL_POS;
    std::uint64_t support_last_size = 0;
    std::uint64_t support_last_spare = 0;

    Document& doc() { return docs[current_doc - 1]; }
    const Document& doc() const { return docs[current_doc - 1]; }
    Document& file1() { return docs[0]; }
    Document& file2() { return docs[1]; }

    // ---- start-up ------------------------------------------------------------
    // Reserves the arena, empties the clipboard and writes the guard; the support
    // region starts at 0 and both documents are empty. False when the memory
    // cannot be had.
    bool init(std::uint64_t size);
    // Appends a support file's bytes at the next paragraph boundary followed by
    // 0x1A (plus `reserve_after` spare bytes); returns its position, or NULL_POS
    // when it would not leave room for both documents' end markers, the guard
    // and one paragraph of free text (or a document is not empty). Moves
    // arena_base past it. Only before set_up_documents.
    TextPos add_support_data(std::span<const std::uint8_t> data, std::uint64_t reserve_after = 0);
    // Gives back the last `n` bytes of the last support block's data (the unused
    // font set); its 0x1A moves down with them. Only while both documents are empty.
    void trim_support_data(std::uint64_t n);
    // Both documents set up as new: file 1 at arena_base, file 2 right after it,
    // both in `dir_path` and `video_mode`; file 1 current. The clipboard stays.
    void set_up_documents(const std::string& dir_path, std::uint8_t video_mode);

    // ---- primitives ------------------------------------------------------------
    // The one place that decides what a line break is: CR LF or LF CR in the
    // CR LF documents and the clipboard, the single LF byte in an LF document.
    // The bytes of the line break that starts at p (0 when none), and whether one does.
    int line_break_length(TextPos p) const;
    bool is_line_break(TextPos p) const { return line_break_length(p) != 0; }
    // The bytes of the line break that ends just before p (0 when none), never
    // looking below `first`.
    int line_break_before(TextPos first, TextPos p) const;
    // Whether the document holding p is an LF document (false for the clipboard).
    bool lf_breaks_at(TextPos p) const;
    // Whether the document holding p is a UTF-8 document (false for the clipboard).
    bool utf8_at(TextPos p) const;
    // One character of the document holding p, as the cursor, Backspace,
    // Delete, overtype and the selection take it: a line break, in a UTF-8
    // document a valid UTF-8 sequence, otherwise one byte. The bytes of the
    // character that starts at p (1 at least; p below the end mark), and of
    // the one that ends just before p (0 when p <= first; never looks below first).
    int char_length(TextPos p) const { return char_at(p).length; }
    int char_length_before(TextPos first, TextPos p) const;
    // The character at p with the cells it shows in (a line break: one cell;
    // a code-page document's byte: a byte of one cell, whatever it is).
    TextChar char_at(TextPos p) const;
    // The line break a new document's text uses, and the -u switch that sets it.
    bool new_documents_lf = false;
    std::uint8_t byte_at(TextPos p) const { return arena.byte_at(p); }
    // Copies first..last (inclusive) to dest onward, ascending (dest <= first);
    // returns the last position written. Raw block moves: they change no record
    // and, when a range reaches the gap, first move the gap to the end of the text.
    TextPos move_down(TextPos first, TextPos last, TextPos dest);
    // Copies first..last so that `last` lands on dest_last, descending (dest_last
    // >= last); returns the first position written.
    TextPos move_up(TextPos first, TextPos last, TextPos dest_last);
    // Opens n bytes at p in the current document: text_end and used_top grow by
    // n. The n bytes from p hold what stood there before until overwritten.
    void open_gap(TextPos p, std::uint64_t n);
    // Removes first..last (inclusive) from the current document's text.
    void remove_range(TextPos first, TextPos last);
    void relocate_file2();
    void share_used_top();
    void sync_documents();
    // Empties the current document (New, Open, a failed command-line load). The
    // caller clears the selection.
    void reset_document();
    std::uint64_t free_bytes() const;
    TextPos used_top() const { return doc().used_top; }
    // Moves the gap to the end of the text, so that the free space is physically
    // the bytes between used_top and clip_start (costs the text above the gap).
    void move_gap_to_end();

    // ---- algorithms --------------------------------------------------------------
    // The text-changing algorithms below set `modified` and clear `omit_eof_marker`.
    // Insert one byte at the cursor; false (nothing changed) when it does not fit.
    // A CR asks for two free bytes so that the LF after it cannot fail alone.
    bool insert_byte(std::uint8_t b);
    // Steps the cursor back one byte and removes that byte (nothing at text_start).
    void delete_byte_before_cursor();
    // Removes sel_start..sel_end (an END_MARKER end stops one byte earlier); the
    // cursor goes to sel_start. Nothing happens for a range of only the marker.
    void remove_selection(TextPos sel_start, TextPos sel_end);
    // Opens a gap of data.size() at the cursor, copies data in, cursor after it.
    // False (nothing changed) when it does not fit. `data` must not point into the arena.
    bool insert_block(std::span<const std::uint8_t> data);
    // The gap procedure for loading (Open: after reset_document): the rest of the
    // document (and file 2) is moved up to the clipboard, and the free span at the
    // cursor is returned to read the file into (read at most its size).
    std::span<std::uint8_t> begin_load(LoadMode mode);
    // Ends the gap procedure after `n` bytes were read into the span: a final 0x1A
    // becomes the end marker, else a marker follows the text (Open sets
    // omit_eof_marker then); the moved block follows the new text. Open leaves the
    // document unmodified, Merge marks it modified; the cursor stays at the start
    // of the new bytes; sync_documents runs.
    void finish_load(LoadMode mode, std::uint64_t n);
    // Abandons a load: the text is as before begin_load.
    void cancel_load(LoadMode mode);
    // The same procedure for a file of a known `size` (at least one byte, at
    // most what begin_load's span may take): the file is read into the top of
    // the free span, so that the gap afterwards stands below the new text, at
    // the cursor, where the first edit is likeliest, and that edit moves no
    // text. finish_load_at_top ends it once all `size` bytes were read;
    // cancel_load abandons it.
    std::span<std::uint8_t> begin_load_at_top(LoadMode mode, std::uint64_t size);
    void finish_load_at_top(LoadMode mode, std::uint64_t size);
    // Whether a file of `size` bytes fits (Open: size <= free plus the current
    // text, which Open gives up; Merge: size + 1 <= free).
    bool load_fits(std::uint64_t size, LoadMode mode) const;

    // ---- clipboard -----------------------------------------------------------
    std::uint64_t clipboard_size() const { return arena_end - clip_start; }
    // The clipboard's characters are UTF-8 (copied from a UTF-8 document, or a
    // clipboard file of UTF-8 text), else code page bytes. Paste converts
    // between the two where the document differs.
    bool clipboard_utf8 = false;
    // Copy first..last into the clipboard, replacing it; false when it does not
    // fit. An end on the END_MARKER stops one byte earlier; the marker alone copies nothing.
    bool copy_to_clipboard(TextPos first, TextPos last);
    // Append first..last to the clipboard; false when it does not fit (same end rule).
    bool append_to_clipboard(TextPos first, TextPos last);
    // The paragraph room check of Paste; false when it does not fit.
    bool paste_fits() const;
    // Inserts the clipboard at the cursor; the cursor ends after it. The caller
    // checks paste_fits first.
    void paste_clipboard();
    void clear_clipboard();
    std::string clipboard_text() const { return arena.copy_out(clip_start, arena_end); }
    // Places n bytes as the clipboard ending at arena_end (start-up load of the
    // clipboard file: n is the file's size less a final 0x1A); returns the span
    // of n bytes to read into, empty (nothing changed) when it does not fit. A
    // failed read is undone with clear_clipboard.
    std::span<std::uint8_t> begin_clipboard_load(std::uint64_t n);

    // ---- checks (tests and debug builds) ----------------------------------------
    // Describes the first broken invariant, or returns an empty string.
    std::string check_invariants() const;
    // The text of a document [text_start, text_end) (relocating file 2 as needed).
    std::string text_of(int doc_number);
};

}  // namespace tdx
