// The text arena and the text store: the one memory block with its movable gap,
// and the operations that keep both documents and the clipboard packed in it.
#include "editor/text_arena.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/code_page.h"
#include "platform/memory.h"

namespace tdx {

namespace {

// Removing at least this much at once is worth giving the pages back; smaller
// removals keep their pages for the text that will come.
constexpr std::uint64_t RELEASE_THRESHOLD = 1ull << 20;
// A gap move copies at most this much before it gives back the pages it left.
constexpr std::uint64_t MOVE_CHUNK = 2ull << 20;
// The chunks of a move end where a large page of the side given back ends:
// giving back part of a large page would split it, and the memory there would
// then be faulted in again a small page at a time.
constexpr std::uint64_t LARGE_PAGE = 2ull << 20;


// A move over its own old place by at least this distance, of at least this
// much, moves whole pages instead of copying them (a shorter one copies
// little into fresh memory anyway).
constexpr std::uint64_t PAGE_MOVE_MIN = 16ull << 20;

// The support data must leave at least this much free text after both end markers.
constexpr std::uint64_t SUPPORT_MIN_FREE = PARAGRAPH;

std::uint64_t round_up_to_paragraph(std::uint64_t p) { return (p + PARAGRAPH - 1) & ~(PARAGRAPH - 1); }

// A piece of a logical range that is contiguous in memory.
struct Segment {
    std::uint64_t physical;
    std::uint64_t logical;
    std::uint64_t length;
};

}  // namespace

// ---- TextArena ---------------------------------------------------------------

TextArena::~TextArena() {
    free_memory(base_, size_);
}

bool TextArena::reserve(std::uint64_t size) {
    size &= ~(PARAGRAPH - 1);
    if (size < MIN_ARENA_SIZE) return false;
    std::uint8_t* p = reserve_memory(size);
    if (!p) return false;
    free_memory(base_, size_);
    base_ = p;
    size_ = size;
    page_size_ = memory_page_size();
    gap_pos_ = 0;
    gap_len_ = 0;
    gap_above_ = 0;
    note_change(0);
    return true;
}

namespace {

// Splits the logical range [first, end) into its contiguous pieces: below the
// gap, the text above the gap, and what lies beyond it (the clipboard).
template <typename Fn>
void for_each_segment(TextPos gap_pos, std::uint64_t gap_len, std::uint64_t gap_above, TextPos first, TextPos end,
                      Fn&& fn) {
    const TextPos above_end = gap_pos + gap_above;
    if (first < end && first < gap_pos) {
        const TextPos e = std::min(end, gap_pos);
        fn(Segment{first, first, e - first});
        first = e;
    }
    if (first < end && first < above_end) {
        const TextPos e = std::min(end, above_end);
        fn(Segment{first + gap_len, first, e - first});
        first = e;
    }
    if (first < end) fn(Segment{first, first, end - first});
}

}  // namespace

void TextArena::read(TextPos first, std::uint64_t n, std::uint8_t* out) const {
    for_each_segment(gap_pos_, gap_len_, gap_above_, first, first + n, [&](const Segment& s) {
        std::memcpy(out + (s.logical - first), base_ + s.physical, s.length);
    });
}

void TextArena::write(TextPos first, const std::uint8_t* data, std::uint64_t n) {
    note_change(first);
    for_each_segment(gap_pos_, gap_len_, gap_above_, first, first + n, [&](const Segment& s) {
        std::memcpy(base_ + s.physical, data + (s.logical - first), s.length);
    });
}

std::string TextArena::copy_out(TextPos first, TextPos end) const {
    std::string out;
    if (end <= first) return out;
    out.resize(end - first);
    read(first, end - first, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

void TextArena::for_each_span(TextPos first, TextPos end,
                              const std::function<void(const std::uint8_t*, std::size_t)>& fn) const {
    for_each_segment(gap_pos_, gap_len_, gap_above_, first, end, [&](const Segment& s) {
        fn(base_ + s.physical, static_cast<std::size_t>(s.length));
    });
}

void TextArena::move_gap(TextPos p) {
    const TextPos old_pos = gap_pos_;
    // Physical offset v rounded down to where a large page begins in memory.
    const std::uint64_t base_offset = reinterpret_cast<std::uintptr_t>(base_) % LARGE_PAGE;
    auto align_down = [base_offset](std::uint64_t v) -> std::uint64_t {
        const std::uint64_t a = (v + base_offset) / LARGE_PAGE * LARGE_PAGE;
        return a >= base_offset ? a - base_offset : 0;
    };
    const TextPos new_gap_end = p + gap_len_;
    // A move longer than the gap lands partly on its own old place: there the
    // pages move, so that the old gap's pages are not all filled at once.
    // (Going up, the bytes [p, gap_pos) rise by the gap; going down, the
    // first bytes above the gap come down by it.)
    const bool up = p < gap_pos_;
    const std::uint64_t moved = up ? gap_pos_ - p : p - gap_pos_;
    if (moved > gap_len_ &&
        move_overlapping_by_pages(up ? p : gap_pos_ + gap_len_, up ? p + gap_len_ : gap_pos_, moved)) {
        if (up) gap_above_ += moved;
        else gap_above_ -= moved;
    } else if (up) {
        // The bytes [p, gap_pos) go above the gap, the highest first. A large
        // move goes in chunks, and each chunk's old place that ends up in the
        // new gap goes back to the system at once, so the memory in use grows
        // by at most a chunk rather than by the whole move.
        for (TextPos hi = gap_pos_; hi > p;) {
            const TextPos lo = hi - p > MOVE_CHUNK ? std::max(p, align_down(hi - MOVE_CHUNK)) : p;
            std::memmove(base_ + lo + gap_len_, base_ + lo, hi - lo);
            if (lo < new_gap_end) release_whole_pages(lo, std::min(hi, new_gap_end));
            hi = lo;
        }
        gap_above_ += gap_pos_ - p;
    } else if (p > gap_pos_) {
        // The first bytes above the gap come down below it, the lowest first.
        const std::uint64_t n = p - gap_pos_;
        assert(n <= gap_above_);
        for (TextPos lo = gap_pos_; lo < p;) {
            const TextPos hi =
                p - lo > MOVE_CHUNK ? std::min(p, align_down(lo + gap_len_ + MOVE_CHUNK) - gap_len_) : p;
            std::memmove(base_ + lo, base_ + lo + gap_len_, hi - lo);
            if (hi + gap_len_ > p) release_whole_pages(std::max(lo + gap_len_, p), hi + gap_len_);
            lo = hi;
        }
        gap_above_ -= n;
    }
    gap_pos_ = p;
    // A large move leaves its old place as gap: those pages go back to the
    // system, or the first edit far from the gap would double the memory used.
    if (p != old_pos && (p > old_pos ? p - old_pos : old_pos - p) >= RELEASE_THRESHOLD) release_pages_above(0);
}

bool TextArena::move_overlapping_by_pages(std::uint64_t from, std::uint64_t to, std::uint64_t n) {
    const bool down = to < from;
    const std::uint64_t distance = down ? from - to : to - from;
    if (!pages_move_ || distance < PAGE_MOVE_MIN || n < PAGE_MOVE_MIN || distance >= n) return false;
    // Pages keep the place of each byte within them: the distance must be
    // whole pages. The bytes go the odd part of a page first, a short way
    // over pages that are all in use already.
    const std::uint64_t odd = distance % page_size_;
    const std::uint64_t step = distance - odd;
    const std::uint64_t first = down ? from - odd : from + odd;
    // The whole pages of the block, and what lies beside them in part pages.
    const std::uint64_t lo = (first + page_size_ - 1) / page_size_ * page_size_;
    const std::uint64_t hi = (first + n) / page_size_ * page_size_;
    if (hi <= lo || hi - lo < PAGE_MOVE_MIN) return false;
    const std::uint64_t chunk = std::min(step, hi - lo) / page_size_ * page_size_;
    if (odd) std::memmove(base_ + first, base_ + from, n);
    // Where the block's part pages go: the end that moves towards the other
    // pages' new place goes before them (their move would take its old
    // page), the other end after them (its new page is one they leave).
    const std::uint64_t head = lo - first, tail = first + n - hi;
    if (down) std::memmove(base_ + first - step, base_ + first, head);
    else std::memmove(base_ + hi + step, base_ + hi, tail);
    // The pages, in chunks no longer than the distance (a chunk and its new
    // place never overlap), from the end that leads.
    std::uint64_t done = 0;
    bool moved_pages = true;
    while (done < hi - lo) {
        const std::uint64_t len = std::min(chunk, hi - lo - done);
        const std::uint64_t at = down ? lo + done : hi - done - len;
        if (moved_pages) moved_pages = move_pages(base_ + at, len, down ? base_ + at - step : base_ + at + step);
        if (!moved_pages) {
            // The system cannot (or no longer can) move them: the rest is
            // copied as a whole (memmove takes the overlap; the pages moved
            // so far left their old place reading as zero, still mapped), and
            // later moves copy from the start.
            pages_move_ = false;
            if (down) std::memmove(base_ + lo + done - step, base_ + lo + done, hi - lo - done);
            else std::memmove(base_ + lo + step, base_ + lo, hi - lo - done);
            break;
        }
        done += len;
    }
    if (down) std::memmove(base_ + hi - step, base_ + hi, tail);
    else std::memmove(base_ + first + step, base_ + first, head);
    return true;
}

void TextArena::release_whole_pages(std::uint64_t first, std::uint64_t end) {
    if (end - first < RELEASE_THRESHOLD) return;
    const std::uint64_t from = (first + page_size_ - 1) / page_size_ * page_size_;
    const std::uint64_t to = end / page_size_ * page_size_;
    if (base_ && from < to) release_pages(base_ + from, to - from);
}

void TextArena::open_at(TextPos p, std::uint64_t n) {
    assert(n <= gap_len_);
    note_change(p);
    move_gap(p);
    gap_pos_ += n;
    gap_len_ -= n;
}

void TextArena::close_range(TextPos first, std::uint64_t n) {
    note_change(first);
    // Bring the gap next to the range (it may already touch or cut it), then
    // let it swallow the bytes below and above it that belong to the range.
    if (gap_pos_ < first) {
        move_gap(first);
    } else if (gap_pos_ > first + n) {
        move_gap(first + n);
    }
    const std::uint64_t below = gap_pos_ - first;
    const std::uint64_t above = n - below;
    assert(above <= gap_above_);
    gap_pos_ = first;
    gap_len_ += n;
    gap_above_ -= above;
}

void TextArena::release_pages_above(std::uint64_t from) {
    const std::uint64_t gap_end = gap_pos_ + gap_len_;
    const std::uint64_t first = (std::max(from, gap_pos_) + page_size_ - 1) / page_size_ * page_size_;
    const std::uint64_t last = gap_end / page_size_ * page_size_;
    if (base_ && first < last) release_pages(base_ + first, last - first);
}

// ---- TextStore: start-up ------------------------------------------------------

namespace {

void set_up_as_new(TextArena& arena, Document& d, TextPos at, bool lf) {
    d.file_name = "Untitled";
    d.lf_breaks = d.utf8 = lf;
    d.lf_end_marker = false;
    d.cursor = d.text_start = d.text_end = d.used_top = at;
    arena.set_byte(at, END_MARKER);
    d.modified = false;
    d.omit_eof_marker = false;
    d.untitled = true;
    d.save_format = 0;
    d.hscroll = 0;
    d.last_view_column = d.video_mode == 6 ? 38 : 77;
    d.row_start.fill(at);
}

}  // namespace

bool TextStore::init(std::uint64_t size) {
    if (!arena.reserve(size)) return false;
    arena_end = arena.size() - PARAGRAPH;
    clip_start = arena_end;
    arena.set_gap(0, 0);
    arena.set_byte(arena_end, END_MARKER);
    arena_base = 0;
    support_last_start = NULL_POS;
    support_last_size = 0;
    support_last_spare = 0;
    for (Document& d : docs) d = Document{};
    set_up_documents("", 3);
    return true;
}

namespace {

bool documents_empty(const TextStore& s) {
    return s.docs[0].text_end == s.arena_base && s.used_top() == s.arena_base + 1;
}

}  // namespace

TextPos TextStore::add_support_data(std::span<const std::uint8_t> data, std::uint64_t reserve_after) {
    if (!documents_empty(*this)) return NULL_POS;
    const TextPos pos = round_up_to_paragraph(arena_base);
    // Overflow-safe: every term is compared against what is left.
    const std::uint64_t need = SUPPORT_MIN_FREE + 2 + 1;  // free text, two markers, the block's 0x1A
    if (pos > clip_start || clip_start - pos < need) return NULL_POS;
    const std::uint64_t room = clip_start - pos - need;
    if (data.size() > room || reserve_after > room - data.size()) return NULL_POS;

    // The documents are empty, so the gap has nothing above it and this is plain memory.
    arena.write(pos, data.data(), data.size());
    arena.set_byte(pos + data.size(), END_MARKER);
    support_last_start = pos;
    support_last_size = data.size();
    support_last_spare = reserve_after;
    arena_base = pos + data.size() + 1 + reserve_after;
    std::string dir = file1().dir_path;
    set_up_documents(dir, file1().video_mode);
    return pos;
}

void TextStore::trim_support_data(std::uint64_t n) {
    if (support_last_start == NULL_POS || !documents_empty(*this)) return;
    n = std::min(n, support_last_size);
    if (n == 0) return;
    support_last_size -= n;
    arena.set_byte(support_last_start + support_last_size, END_MARKER);
    arena_base -= n;
    std::string dir = file1().dir_path;
    set_up_documents(dir, file1().video_mode);
    arena.release_pages_above(arena_base + 2);
}

void TextStore::set_up_documents(const std::string& dir_path, std::uint8_t video_mode) {
    current_doc = 1;
    for (int i = 0; i < 2; ++i) {
        Document& d = docs[i];
        d.dir_path = dir_path;
        d.video_mode = video_mode;
        set_up_as_new(arena, d, arena_base + i, new_documents_lf);
    }
    file1().used_top = arena_base + 1;
    arena.set_gap(arena_base + 2, clip_start - arena_base - 2);
}

// ---- TextStore: primitives ----------------------------------------------------

bool TextStore::lf_breaks_at(TextPos p) const {
    if (p <= docs[0].text_end) return docs[0].lf_breaks;
    return p < clip_start && docs[1].lf_breaks;
}

int TextStore::line_break_length(TextPos p) const {
    const std::uint8_t a = byte_at(p);
    if (a != CR && a != LF) return 0;
    const bool lf = lf_breaks_at(p);
    return line_break_of(a, lf ? 0 : byte_at(p + 1), lf);
}

int TextStore::line_break_before(TextPos first, TextPos p) const {
    if (p <= first) return 0;
    if (lf_breaks_at(p - 1)) return line_break_of(byte_at(p - 1), 0, true);
    if (p < first + 2) return 0;
    return line_break_length(p - 2) == 2 ? 2 : 0;
}

bool TextStore::utf8_at(TextPos p) const {
    if (p <= docs[0].text_end) return docs[0].utf8;
    return p < clip_start && docs[1].utf8;
}

namespace {

// The end mark of the document holding p (the clipboard: its end).
TextPos text_end_at(const TextStore& s, TextPos p) {
    if (p <= s.docs[0].text_end) return s.docs[0].text_end;
    return p < s.clip_start ? s.docs[1].text_end : s.arena_end;
}

// The UTF-8 sequence at p that ends no later than `end`: its length, 0 when none.
int sequence_at(const TextStore& s, TextPos p, TextPos end) {
    std::uint8_t b[4];
    const std::size_t avail = std::size_t(std::min<TextPos>(4, end - p));
    for (std::size_t k = 0; k < avail; ++k) b[k] = s.byte_at(p + k);
    return utf8_sequence_length(b, avail);
}

}  // namespace

TextChar TextStore::char_at(TextPos p) const {
    const std::uint8_t first = byte_at(p);
    if (first == CR || first == LF)
        if (const int lb = line_break_length(p)) return TextChar{lb, 1};
    if (first <= 0x20 || !utf8_at(p)) return TextChar{};
    const TextPos end = text_end_at(*this, p);
    if (p >= end) return TextChar{};
    // An ASCII letter with no combining mark after it (the most common case).
    if (first < 0x80 && (p + 1 >= end || byte_at(p + 1) < 0x80)) return TextChar{};
    std::uint8_t b[MAX_CHAR_BYTES];
    const std::size_t avail = std::size_t(std::min<TextPos>(MAX_CHAR_BYTES, end - p));
    for (std::size_t k = 0; k < avail; ++k) b[k] = byte_at(p + k);
    return utf8_char_at(b, avail);
}

int TextStore::char_length_before(TextPos first, TextPos p) const {
    if (p <= first) return 0;
    if (const int lb = line_break_before(first, p)) return lb;
    if (!utf8_at(p - 1)) return 1;
    // The byte or sequence that ends at e (> first): a lead byte sits at most
    // three continuation bytes back, and counts only when its sequence ends at e.
    auto raw_before = [&](TextPos e) {
        if (byte_at(e - 1) < 0x80) return 1;
        for (TextPos k = 2; k <= 4 && e - k >= first; ++k) {
            if ((byte_at(e - k + 1) & 0xC0) != 0x80) break;
            if (sequence_at(*this, e - k, e) == int(k)) return int(k);
        }
        return 1;
    };
    auto is_mark = [&](TextPos s, int k) {
        if (k < 2) return false;
        std::uint8_t b[4];
        for (int i = 0; i < k; ++i) b[i] = byte_at(s + TextPos(i));
        return code_point_cells(utf8_decode(b, k)) == 0;
    };
    const int k = raw_before(p);
    TextPos s = p - TextPos(k);
    if (!is_mark(s, k)) return k;
    // A combining mark: with the marks before it, it belongs to the letter
    // they follow, as utf8_char_at reads them forward (a fourth mark, or one
    // with no letter before it, stands alone).
    for (int marks = 1; marks < 4 && s > first; ++marks) {
        const int j = raw_before(s);
        const TextPos t = s - TextPos(j);
        if (is_mark(t, j)) {
            s = t;
            continue;
        }
        const bool letter = j > 1 || (byte_at(t) > 0x20 && byte_at(t) < 0x80);
        if (letter) return int(p - t);
        break;
    }
    return k;
}

namespace {

struct Range {
    char32_t first, last;
};

// Combining marks (general categories Mn and Me, the common blocks).
constexpr Range COMBINING[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x0819}, {0x081B, 0x0823},
    {0x0825, 0x0827}, {0x0829, 0x082D}, {0x0859, 0x085B}, {0x08D3, 0x08E1}, {0x08E3, 0x0902},
    {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948}, {0x094D, 0x094D}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC}, {0x09C1, 0x09C4}, {0x09CD, 0x09CD},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC},
    {0x0EC8, 0x0ECD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF},
    {0x302A, 0x302D}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1D167, 0x1D169},
    {0x1D17B, 0x1D182}, {0xE0100, 0xE01EF},
};

// Wide characters (East Asian Wide and Fullwidth, and the emoji blocks).
constexpr Range WIDE[] = {
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0},
    {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F},
    {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
    {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797},
    {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
    {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19}, {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x16FE0, 0x16FE4}, {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool in_ranges(const Range (&table)[N], char32_t cp) {
    std::size_t lo = 0, hi = N;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (cp < table[mid].first) hi = mid;
        else if (cp > table[mid].last) lo = mid + 1;
        else return true;
    }
    return false;
}

}  // namespace

int code_point_cells_beyond_latin(char32_t cp) {
    // (Below U+0300 every code point is one cell: code_point_cells answers.)
    if (cp < 0x300) return 1;
    if (in_ranges(COMBINING, cp)) return 0;
    return in_ranges(WIDE, cp) ? 2 : 1;
}

TextChar utf8_char_at_general(const std::uint8_t* b, std::size_t avail) {
    TextChar c;
    if (b[0] < 0x80) {
        // ASCII: a letter unless it is a blank or a control byte.
        if (b[0] <= 0x20 || avail < 2 || b[1] < 0x80) return c;
    } else {
        const int n = utf8_sequence_length(b, avail);
        if (n == 0) return c;  // an invalid byte stands alone
        c.length = n;
        c.cells = code_point_cells(utf8_decode(b, n));
        if (c.cells == 0) {
            c.cells = 1;  // a mark with no letter: a cell of its own
            return c;
        }
    }
    for (int marks = 0; marks < 3 && std::size_t(c.length) < avail; ++marks) {
        const std::uint8_t* m = b + c.length;
        const int n = m[0] >= 0x80 ? utf8_sequence_length(m, avail - std::size_t(c.length)) : 0;
        if (n == 0 || code_point_cells(utf8_decode(m, n)) != 0) break;
        c.length += n;
    }
    return c;
}


// ---- detection ----------------------------------------------------------------

std::string convert_encoding(std::string_view text, bool to_utf8, int code_page) {
    std::string out;
    out.reserve(text.size());
    const auto* b = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (b[i] < 0x80) {
            out.push_back(char(b[i++]));
        } else if (to_utf8) {
            append_utf8(out, code_page_to_unicode(b[i++], code_page));
        } else if (const int n = utf8_sequence_length(b + i, text.size() - i)) {
            const int byte = unicode_to_code_page(utf8_decode(b + i, n), code_page);
            out.push_back(byte >= 0x20 ? char(byte) : '?');
            i += std::size_t(n);
        } else {
            out.push_back(char(b[i++]));
        }
    }
    return out;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes, bool* has_multibyte) {
    bool multi = false;
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    for (std::size_t i = 0; i < n;) {
        // Runs of ASCII go eight bytes at a time.
        if (i + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, b + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const std::uint8_t c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int len = utf8_sequence_length(b + i, n - i);
        if (len == 0) return false;
        multi = true;
        i += std::size_t(len);
    }
    if (has_multibyte) *has_multibyte = multi;
    return true;
}

TextTraits detect_text_traits(std::span<const std::uint8_t> bytes) {
    TextTraits t;
    const std::uint8_t* b = bytes.data();
    const std::size_t n = bytes.size();
    bool any_lf = false, pair = false;
    for (const std::uint8_t* q = b; q < b + n;) {
        const auto* lf = static_cast<const std::uint8_t*>(std::memchr(q, LF, std::size_t(b + n - q)));
        if (!lf) break;
        any_lf = true;
        if ((lf > b && lf[-1] == CR) || (lf + 1 < b + n && lf[1] == CR)) {
            pair = true;
            break;
        }
        q = lf + 1;
    }
    t.lf_breaks = any_lf && !pair;
    bool multi = false;
    const bool valid = is_valid_utf8(bytes, &multi);
    t.utf8 = valid && (multi || t.lf_breaks);
    return t;
}

// The raw moves work on the packed layout: when they reach the gap, the gap goes
// to the end of the text first, and then every position is its own address.
TextPos TextStore::move_down(TextPos first, TextPos last, TextPos dest) {
    if (last < first) return dest - 1;
    if (last >= arena.gap_pos()) move_gap_to_end();
    const std::uint64_t n = last - first + 1;
    std::memmove(arena.data_at(dest), arena.data_at(first), n);
    return dest + n - 1;
}

TextPos TextStore::move_up(TextPos first, TextPos last, TextPos dest_last) {
    if (last < first) return dest_last + 1;
    if (dest_last >= arena.gap_pos()) move_gap_to_end();
    const std::uint64_t n = last - first + 1;
    std::memmove(arena.data_at(dest_last + 1 - n), arena.data_at(first), n);
    return dest_last + 1 - n;
}

namespace {

// n bytes out of the gap at p in the current document, their contents undefined.
void open_space(TextStore& s, TextPos p, std::uint64_t n) {
    Document& d = s.doc();
    assert(p >= d.text_start && p <= d.text_end && n <= s.free_bytes());
    s.arena.open_at(p, n);
    d.text_end += n;
    d.used_top += n;
}

}  // namespace

void TextStore::open_gap(TextPos p, std::uint64_t n) {
    if (n == 0) return;
    open_space(*this, p, n);
    // The opened bytes repeat the text that moved up, as a block move would leave them.
    const std::uint64_t after = used_top() + 1 - (p + n);
    std::memcpy(arena.data_at(p), arena.data_at(p + n), std::min(n, after));
}

void TextStore::remove_range(TextPos first, TextPos last) {
    Document& d = doc();
    if (last < first) return;
    assert(first >= d.text_start && last < d.text_end);
    const std::uint64_t n = last - first + 1;
    arena.close_range(first, n);
    d.text_end -= n;
    d.used_top -= n;
}

void TextStore::relocate_file2() {
    Document& f2 = file2();
    const TextPos d = file1().text_end + 1 - f2.text_start;  // wraps for a negative distance
    f2.cursor += d;
    f2.text_start += d;
    f2.text_end += d;
    f2.used_top += d;
    f2.row_start[0] += d;
    f2.row_start[1] += d;
}

void TextStore::share_used_top() { file1().used_top = file2().used_top; }

void TextStore::sync_documents() {
    if (current_doc == 1) {
        relocate_file2();
    } else {
        share_used_top();
    }
}

void TextStore::reset_document() {
    Document& d = doc();
    const std::uint64_t removed = d.text_end - d.text_start;
    if (removed > 0) remove_range(d.text_start, d.text_end - 1);
    if (current_doc == 1) {
        set_up_as_new(arena, d, arena_base, new_documents_lf);
        d.used_top = file2().used_top;  // stale until relocated
        relocate_file2();
        share_used_top();
    } else {
        const TextPos top = d.used_top;
        set_up_as_new(arena, d, file1().text_end + 1, new_documents_lf);
        assert(top == d.used_top);
        (void)top;
    }
    if (removed >= RELEASE_THRESHOLD) arena.release_pages_above(0);
}

std::uint64_t TextStore::free_bytes() const { return clip_start - used_top() - 1; }

void TextStore::move_gap_to_end() { arena.move_gap(arena.gap_pos() + arena.gap_above()); }

// ---- TextStore: algorithms ------------------------------------------------------

namespace {

void mark_changed(Document& d) {
    d.modified = true;
    d.omit_eof_marker = false;
}

}  // namespace

bool TextStore::insert_byte(std::uint8_t b) {
    const std::uint64_t need = b == CR ? 2 : 1;
    if (used_top() + need >= clip_start) return false;
    Document& d = doc();
    open_space(*this, d.cursor, 1);
    arena.set_byte(d.cursor, b);
    ++d.cursor;
    mark_changed(d);
    return true;
}

void TextStore::delete_byte_before_cursor() {
    Document& d = doc();
    if (d.cursor <= d.text_start) return;
    --d.cursor;
    remove_range(d.cursor, d.cursor);
    mark_changed(d);
}

void TextStore::remove_selection(TextPos sel_start, TextPos sel_end) {
    sync_documents();
    Document& d = doc();
    const TextPos last = sel_end >= d.text_end ? d.text_end - 1 : sel_end;
    if (sel_start > last || sel_start >= d.text_end) return;
    remove_range(sel_start, last);
    d.cursor = sel_start;
    mark_changed(d);
    sync_documents();
    if (last - sel_start + 1 >= RELEASE_THRESHOLD) arena.release_pages_above(0);
}

bool TextStore::insert_block(std::span<const std::uint8_t> data) {
    if (data.size() > free_bytes()) return false;
    if (data.empty()) return true;
    Document& d = doc();
    open_space(*this, d.cursor, data.size());
    arena.write(d.cursor, data.data(), data.size());
    d.cursor += data.size();
    mark_changed(d);
    return true;
}

std::span<std::uint8_t> TextStore::begin_load(LoadMode mode) {
    if (mode == LoadMode::Open && doc().text_end != doc().text_start) reset_document();
    // The gap at the cursor is the free space the file is read into; the rest of
    // the document and file 2 stand above it, next to the clipboard.
    arena.move_gap(doc().cursor);
    return arena.gap_span();
}

namespace {

// What a load leaves in the document's record once its `kept` bytes are text at `at`.
void note_loaded(TextStore& s, LoadMode mode, TextPos at, std::uint64_t n, std::uint64_t kept, bool final_marker) {
    Document& d = s.doc();
    if (mode == LoadMode::Open) {
        d.modified = false;
        d.omit_eof_marker = n > 0 && !final_marker;
        const std::span<const std::uint8_t> text(s.arena.data_at(at), static_cast<std::size_t>(kept));
        const TextTraits traits = detect_text_traits(text);
        d.lf_breaks = traits.lf_breaks;
        d.lf_end_marker = final_marker;
        d.utf8 = traits.utf8;
    } else {
        mark_changed(d);
    }
    d.cursor = at;
    s.sync_documents();
}

}  // namespace

void TextStore::finish_load(LoadMode mode, std::uint64_t n) {
    Document& d = doc();
    assert(arena.gap_pos() == d.cursor);
    const std::span<std::uint8_t> read = arena.gap_span();
    n = std::min<std::uint64_t>(n, read.size());
    const bool final_marker = n > 0 && read[n - 1] == END_MARKER;
    // The text is what was read without a final 0x1A; the first byte above the
    // gap (the emptied document's marker, or the rest of the merged-into text)
    // follows it directly, so no marker needs writing.
    const std::uint64_t kept = final_marker ? n - 1 : n;
    const TextPos at = d.cursor;
    open_space(*this, at, kept);
    note_loaded(*this, mode, at, n, kept, final_marker);
}

std::span<std::uint8_t> TextStore::begin_load_at_top(LoadMode mode, std::uint64_t size) {
    const std::span<std::uint8_t> free = begin_load(mode);
    assert(size > 0 && size <= free.size());
    return free.last(static_cast<std::size_t>(size));
}

void TextStore::finish_load_at_top(LoadMode mode, std::uint64_t size) {
    Document& d = doc();
    assert(arena.gap_pos() == d.cursor);
    std::uint8_t* top = arena.gap_span().data() + arena.gap_span().size();
    const bool final_marker = top[-1] == END_MARKER;
    const std::uint64_t kept = final_marker ? size - 1 : size;
    // The text must end right below the bytes above the gap (the emptied
    // document's marker, or the rest of the merged-into text): without its
    // final 0x1A it moves up by that byte.
    if (final_marker) std::memmove(top - kept, top - size, static_cast<std::size_t>(kept));
    const TextPos at = d.cursor;
    assert(kept <= free_bytes());
    arena.take_gap_top(kept);
    d.text_end += kept;
    d.used_top += kept;
    note_loaded(*this, mode, at, size, kept, final_marker);
}

void TextStore::cancel_load(LoadMode) {
    // Nothing was committed: the read bytes are still free space.
}

bool TextStore::load_fits(std::uint64_t size, LoadMode mode) const {
    const std::uint64_t free = free_bytes();
    if (mode == LoadMode::Open) return size <= free + (doc().text_end - doc().text_start);
    return size < free;
}

// ---- TextStore: clipboard ---------------------------------------------------------

namespace {

// The copied range: first..last with an end on the END_MARKER one byte earlier;
// false when nothing remains.
bool clipboard_range(const Document& d, TextPos first, TextPos& last) {
    if (last >= d.text_end) {
        if (d.text_end == 0) return false;
        last = d.text_end - 1;
    }
    return first <= last && first < d.text_end;
}

}  // namespace

namespace {

// The LF bytes of first..last (the line breaks of an LF document).
std::uint64_t count_lf(const TextArena& a, TextPos first, TextPos last) {
    std::uint64_t k = 0;
    a.for_each_span(first, last + 1, [&k](const std::uint8_t* b, std::size_t n) {
        for (const std::uint8_t* q = b; (q = static_cast<const std::uint8_t*>(std::memchr(q, LF, std::size_t(b + n - q))));
             ++q)
            ++k;
    });
    return k;
}

// Copies first..last so that it ends at dest_last, every LF written as CR LF
// (the clipboard's line break); dest lies above the source. The gap is at the
// end of the text, so positions are addresses.
void copy_with_crlf(TextArena& a, TextPos first, TextPos last, TextPos dest_last) {
    std::uint8_t* out = a.data_at(dest_last);
    const std::uint8_t* in = a.data_at(first);
    for (TextPos i = last - first + 1; i-- > 0;) {
        const std::uint8_t b = in[i];
        *out-- = b;
        if (b == LF) *out-- = CR;
    }
}

}  // namespace

bool TextStore::copy_to_clipboard(TextPos first, TextPos last) {
    if (!clipboard_range(doc(), first, last)) return true;
    clipboard_utf8 = doc().utf8;
    if (doc().lf_breaks) {
        // The clipboard keeps CR LF: an LF document's breaks are widened on the way.
        const std::uint64_t n = last - first + 1 + count_lf(arena, first, last);
        if (n > arena_end - used_top() - 1) return false;
        move_gap_to_end();
        copy_with_crlf(arena, first, last, arena_end - 1);
        clip_start = arena_end - n;
        arena.set_gap(used_top() + 1, free_bytes());
        return true;
    }
    const std::uint64_t n = last - first + 1;
    if (n > arena_end - used_top() - 1) return false;
    move_gap_to_end();
    move_up(first, last, arena_end - 1);
    clip_start = arena_end - n;
    arena.set_gap(used_top() + 1, free_bytes());
    return true;
}

bool TextStore::append_to_clipboard(TextPos first, TextPos last) {
    if (!clipboard_range(doc(), first, last)) return true;
    // An empty clipboard takes the document's encoding; a clipboard of ASCII
    // alone is the same in both.
    bool ascii = true;
    arena.for_each_span(clip_start, arena_end, [&ascii](const std::uint8_t* b, std::size_t n) {
        for (std::size_t i = 0; i < n && ascii; ++i) ascii = b[i] < 0x80;
    });
    if (ascii) clipboard_utf8 = doc().utf8;
    const bool widen = doc().lf_breaks;
    const std::uint64_t n = last - first + 1 + (widen ? count_lf(arena, first, last) : 0);
    if (n >= clip_start || clip_start - n <= used_top()) return false;
    const TextPos new_start = clip_start - n;
    move_gap_to_end();
    const std::uint64_t old_size = clipboard_size();
    if (old_size > 0) move_down(clip_start, arena_end - 1, new_start);
    if (widen)
        copy_with_crlf(arena, first, last, new_start + old_size + n - 1);
    else
        move_up(first, last, new_start + old_size + n - 1);
    clip_start = new_start;
    arena.set_gap(used_top() + 1, free_bytes());
    return true;
}

bool TextStore::paste_fits() const {
    const std::uint64_t u = used_top() / PARAGRAPH;
    const std::uint64_t s = clip_start / PARAGRAPH;
    const std::uint64_t t = arena_end / PARAGRAPH;
    return u + (t - s) < s;
}

void TextStore::paste_clipboard() {
    const std::uint64_t n = clipboard_size();
    if (n == 0 || n > free_bytes()) return;
    Document& d = doc();
    if (d.lf_breaks) {
        // Into an LF document each of the clipboard's line breaks becomes one LF.
        const std::uint8_t* c = arena.data_at(clip_start);
        std::uint64_t m = 0;
        for (std::uint64_t i = 0; i < n; ++i, ++m)
            if (i + 1 < n && line_break_of(c[i], c[i + 1], false)) ++i;
        open_space(*this, d.cursor, m);
        c = arena.data_at(clip_start);
        std::uint8_t* out = arena.data_at(d.cursor);
        for (std::uint64_t i = 0; i < n; ++i) {
            if (i + 1 < n && line_break_of(c[i], c[i + 1], false)) {
                *out++ = LF;
                ++i;
            } else {
                *out++ = c[i];
            }
        }
        d.cursor += m;
        mark_changed(d);
        return;
    }
    open_space(*this, d.cursor, n);
    // The opened bytes lie just below the gap and the clipboard stays where it is.
    std::memcpy(arena.data_at(d.cursor), arena.data_at(clip_start), n);
    d.cursor += n;
    mark_changed(d);
}

void TextStore::clear_clipboard() {
    const std::uint64_t old_size = clipboard_size();
    move_gap_to_end();
    clip_start = arena_end;
    arena.set_byte(arena_end, END_MARKER);
    arena.set_gap(used_top() + 1, free_bytes());
    if (old_size >= RELEASE_THRESHOLD) arena.release_pages_above(0);
}

std::span<std::uint8_t> TextStore::begin_clipboard_load(std::uint64_t n) {
    if (n == 0 || n >= arena_end) return {};
    // The paragraph of the first clipboard byte must lie above the one holding used_top.
    if ((arena_end - n) / PARAGRAPH <= used_top() / PARAGRAPH) return {};
    move_gap_to_end();
    clip_start = arena_end - n;
    arena.set_byte(arena_end, END_MARKER);
    arena.set_gap(used_top() + 1, free_bytes());
    return {arena.data_at(clip_start), static_cast<std::size_t>(n)};
}

// ---- TextStore: checks --------------------------------------------------------------

std::string TextStore::check_invariants() const {
    const Document& f1 = docs[0];
    const Document& cur = doc();
    const TextPos top = cur.used_top;
    // File 2's record may be stale while file 1 is current: judge it relocated.
    const TextPos d2 = current_doc == 1 ? f1.text_end + 1 - docs[1].text_start : 0;
    const TextPos f2_start = docs[1].text_start + d2;
    const TextPos f2_end = docs[1].text_end + d2;
    const TextPos f2_cursor = docs[1].cursor + d2;
    const TextPos f2_top = docs[1].used_top + d2;

    if (arena_end != arena.size() - PARAGRAPH) return "arena_end is not the start of the last paragraph";
    if (f1.text_start != arena_base) return "file 1 does not start at arena_base";
    if (f1.text_end < f1.text_start) return "file 1 ends before it starts";
    if (f2_start != f1.text_end + 1) return "file 2 does not follow file 1's end marker";
    if (f2_end < f2_start) return "file 2 ends before it starts";
    if (f2_end != top) return "file 2's end marker is not used_top";
    if (f2_top != top) return "file 2's used_top is out of step";
    if (current_doc == 1 && f1.used_top != top) return "file 1's used_top is out of step";
    if (top >= clip_start) return "used_top is not below clip_start";
    if (clip_start > arena_end) return "clip_start is above arena_end";
    if (f1.cursor < f1.text_start || f1.cursor > f1.text_end) return "file 1's cursor is outside its text";
    if (f2_cursor < f2_start || f2_cursor > f2_end) return "file 2's cursor is outside its text";
    if (byte_at(f1.text_end) != END_MARKER) return "file 1's end marker is missing";
    if (byte_at(f2_end) != END_MARKER) return "file 2's end marker is missing";
    if (byte_at(arena_end) != END_MARKER) return "the guard byte is not 0x1A";
    if (support_last_start != NULL_POS &&
        support_last_start + support_last_size + 1 + support_last_spare != arena_base)
        return "arena_base does not follow the support data";
    if (arena.gap_pos() < arena_base) return "the gap lies in the support data";
    if (arena.gap_pos() + arena.gap_above() != top + 1) return "the gap does not end the used text";
    if (arena.gap_len() != clip_start - top - 1) return "the gap is not the free space";
    if (arena.gap_pos() + arena.gap_len() + arena.gap_above() != clip_start)
        return "the text above the gap does not end below the clipboard";
    return {};
}

std::string TextStore::text_of(int doc_number) {
    if (doc_number == 2 && current_doc == 1) relocate_file2();
    const Document& d = docs[doc_number - 1];
    return arena.copy_out(d.text_start, d.text_end);
}

}  // namespace tdx
