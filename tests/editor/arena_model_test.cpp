// Long random sequences of store operations checked against a plain model: one
// string per document and one for the clipboard, with the packed layout's room
// rules computed from the model's sizes alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/text_arena.h"

namespace tdx {
namespace {

struct Model {
    std::string text[2];
    std::uint64_t cursor[2] = {0, 0};  // offsets from the text's start
    std::string clip;
    int current = 1;
};

class ModelRun {
public:
    ModelRun(std::uint64_t seed, std::uint64_t support_size) : rng_(seed) {
        EXPECT_TRUE(store_.init(MIN_ARENA_SIZE));
        std::vector<std::uint8_t> support(support_size, 'S');
        EXPECT_NE(store_.add_support_data(support), NULL_POS);
        store_.set_up_documents("/tmp", 3);
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            const std::string op = step(i);
            SCOPED_TRACE("step " + std::to_string(i) + ": " + op);
            verify();
            if (testing::Test::HasFailure()) return;
        }
    }

private:
    std::uint64_t pick(std::uint64_t lo, std::uint64_t hi) {  // inclusive
        return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng_);
    }
    std::string random_bytes(std::uint64_t n) {
        // Mostly letters, with line breaks, 0x1A and NUL among them.
        static constexpr char ALPHABET[] = "abcdefgh \r\n\x1A\x0C\t";
        std::string s(n, 'x');
        for (char& c : s) {
            const std::uint64_t r = rng_() % 300;
            c = r < 15 ? '\0' : ALPHABET[r % (sizeof ALPHABET - 1)];
        }
        return s;
    }
    static std::span<const std::uint8_t> bytes(const std::string& s) {
        return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    }

    int cur() const { return m_.current - 1; }
    std::string& text() { return m_.text[cur()]; }
    std::uint64_t& cursor() { return m_.cursor[cur()]; }
    TextPos start() const { return m_.current == 1 ? store_.arena_base : store_.arena_base + m_.text[0].size() + 1; }
    // The layout the model implies.
    TextPos model_used_top() const { return store_.arena_base + m_.text[0].size() + m_.text[1].size() + 1; }
    TextPos model_clip_start() const { return store_.arena_end - m_.clip.size(); }
    std::uint64_t model_free() const { return model_clip_start() - model_used_top() - 1; }

    // A random inclusive range of the current text; its end may be the END_MARKER.
    std::pair<std::uint64_t, std::uint64_t> random_range() {
        const std::uint64_t len = text().size();
        const std::uint64_t a = pick(0, len);
        const std::uint64_t span = pick(0, 3) == 0 ? pick(0, len) : pick(0, 40);
        return {a, std::min(len, a + span)};
    }

    void set_cursor(std::uint64_t offset) {
        cursor() = offset;
        store_.doc().cursor = start() + offset;
    }

    // Phases alternate: while growing, the operations that shrink the text give
    // way to inserts, pastes and merges, so that the arena fills up and the
    // refusals are reached; then it shrinks again.
    int next_op(int step_number) {
        const bool growing = step_number / 300 % 2 == 1;
        const int op = static_cast<int>(pick(0, 15));
        if (!growing) return op;
        switch (op) {
        case 2: case 4: case 5: case 9: case 11: return 3;
        case 12: return 13;
        default: return op;
        }
    }

    std::string step(int step_number) {
        switch (next_op(step_number)) {
        case 0:
        case 1: {  // type a byte, CR now and then
            const std::uint8_t b = pick(0, 5) == 0 ? CR : static_cast<std::uint8_t>('a' + pick(0, 25));
            const bool fits = model_used_top() + (b == CR ? 2 : 1) < model_clip_start();
            EXPECT_EQ(store_.insert_byte(b), fits);
            if (fits) text().insert(cursor()++, 1, static_cast<char>(b));
            return "insert_byte";
        }
        case 2:
            store_.delete_byte_before_cursor();
            if (cursor() > 0) text().erase(--cursor(), 1);
            return "delete_byte_before_cursor";
        case 3: {
            const std::string data = random_bytes(pick(0, 3) == 0 ? pick(0, 9000) : pick(0, 200));
            const bool fits = data.size() <= model_free();
            EXPECT_EQ(store_.insert_block(bytes(data)), fits);
            if (fits) {
                text().insert(cursor(), data);
                cursor() += data.size();
            }
            return "insert_block " + std::to_string(data.size());
        }
        case 4: {  // a raw removal inside the text, as Change does
            if (text().empty()) return "remove_range (empty)";
            auto [a, b] = random_range();
            b = std::min<std::uint64_t>(b, text().size() - 1);
            if (a > b) return "remove_range (none)";
            store_.remove_range(start() + a, start() + b);
            text().erase(a, b - a + 1);
            set_cursor(a);
            return "remove_range";
        }
        case 5: {
            const auto [a, b] = random_range();
            store_.remove_selection(start() + a, start() + b);
            const std::uint64_t last = b == text().size() ? b - 1 : b;
            if (a < text().size() && a <= last) {
                text().erase(a, last - a + 1);
                cursor() = a;
            }
            return "remove_selection";
        }
        case 6: {
            const auto [a, b] = random_range();
            const std::uint64_t last = b == text().size() ? b - 1 : b;
            const bool empty = a >= text().size() || a > last;
            const std::uint64_t n = empty ? 0 : last - a + 1;
            const bool fits = n <= store_.arena_end - model_used_top() - 1;
            EXPECT_EQ(store_.copy_to_clipboard(start() + a, start() + b), fits || empty);
            if (!empty && fits) m_.clip = text().substr(a, n);
            return "copy_to_clipboard";
        }
        case 7: {
            const auto [a, b] = random_range();
            const std::uint64_t last = b == text().size() ? b - 1 : b;
            const bool empty = a >= text().size() || a > last;
            const std::uint64_t n = empty ? 0 : last - a + 1;
            const bool fits = model_clip_start() > model_used_top() + n;
            EXPECT_EQ(store_.append_to_clipboard(start() + a, start() + b), fits || empty);
            if (!empty && fits) m_.clip += text().substr(a, n);
            return "append_to_clipboard";
        }
        case 8: {
            const std::uint64_t u = model_used_top() / PARAGRAPH;
            const std::uint64_t s = model_clip_start() / PARAGRAPH;
            const std::uint64_t t = store_.arena_end / PARAGRAPH;
            const bool fits = u + (t - s) < s;
            EXPECT_EQ(store_.paste_fits(), fits);
            if (fits) {
                store_.paste_clipboard();
                text().insert(cursor(), m_.clip);
                cursor() += m_.clip.size();
            }
            return "paste";
        }
        case 9:
            if (pick(0, 3) != 0) return "clear_clipboard (skipped)";
            store_.clear_clipboard();
            m_.clip.clear();
            return "clear_clipboard";
        case 10:  // switch documents as Ctrl+G does
            if (m_.current == 2) {
                store_.current_doc = 1;
                store_.share_used_top();
                m_.current = 1;
            } else {
                store_.relocate_file2();
                store_.current_doc = 2;
                m_.current = 2;
            }
            return "switch";
        case 11:
            if (pick(0, 3) != 0) return "reset_document (skipped)";
            store_.reset_document();
            text().clear();
            cursor() = 0;
            return "reset_document";
        case 12:
        case 13: {  // Open or Merge a file of random bytes, perhaps abandoned half-way
            const bool open = pick(0, 1) == 0;
            const LoadMode mode = open ? LoadMode::Open : LoadMode::Merge;
            std::string file = random_bytes(pick(0, 2) == 0 ? pick(0, 9000) : pick(0, 30));
            if (pick(0, 2) == 0) file += '\x1A';
            if (open && !text().empty() && pick(0, 1) == 0) {
                // Open what exactly fills the space the document gives up.
                file = random_bytes(model_free() + text().size());
            }
            if (open) {
                store_.reset_document();
                text().clear();
                cursor() = 0;
            }
            const bool fits = open ? file.size() <= model_free() : file.size() + 1 <= model_free();
            EXPECT_EQ(store_.load_fits(file.size(), mode), fits);
            if (!fits) return "load refused";
            // A file of known size may go to the top of the free space.
            const bool at_top = !file.empty() && pick(0, 1) == 0;
            std::span<std::uint8_t> gap =
                at_top ? store_.begin_load_at_top(mode, file.size()) : store_.begin_load(mode);
            EXPECT_GE(gap.size(), file.size());
            std::copy(file.begin(), file.end(), gap.begin());
            if (pick(0, 5) == 0) {  // a read error
                std::fill(gap.begin(), gap.end(), 0xEE);
                store_.cancel_load(mode);
                return "load cancelled";
            }
            if (at_top) {
                store_.finish_load_at_top(mode, file.size());
                // The gap stands at the cursor, below the new text.
                EXPECT_EQ(store_.arena.gap_pos(), store_.doc().cursor);
            } else {
                store_.finish_load(mode, file.size());
            }
            // The model keeps bytes as they are: a file that happens to have
            // only lone LF breaks is kept a CR LF document here (LF documents
            // convert the clipboard's breaks and have tests of their own).
            store_.doc().lf_breaks = false;
            const bool final_marker = !file.empty() && file.back() == '\x1A';
            if (final_marker) file.pop_back();
            text().insert(cursor(), file);
            EXPECT_EQ(store_.doc().modified, !open);
            EXPECT_EQ(store_.doc().omit_eof_marker, open && !file.empty() && !final_marker);
            return open ? "open" : "merge";
        }
        case 14:
            set_cursor(pick(0, text().size()));
            return "move cursor";
        default: {  // Change: replace a few matches further on, as a forward sequence
            std::uint64_t at = cursor();
            for (int k = 0; k < 5; ++k) {
                if (at + 2 > text().size()) break;
                const std::string with = random_bytes(pick(0, 4));
                if (with.size() > 2 && with.size() - 2 > model_free()) break;
                if (with.size() < 2) {
                    store_.remove_range(start() + at, start() + at + (2 - with.size()) - 1);
                } else {
                    store_.open_gap(start() + at, with.size() - 2);
                }
                store_.arena.write(start() + at, reinterpret_cast<const std::uint8_t*>(with.data()), with.size());
                text().replace(at, 2, with);
                at += with.size() + pick(0, 20);
            }
            set_cursor(std::min<std::uint64_t>(at, text().size()));
            return "replacements";
        }
        }
    }

    // Whether [first, end) of the arena holds `want`, read the way bulk readers do.
    bool holds(TextPos first, TextPos end, const std::string& want) const {
        if (end - first != want.size()) return false;
        std::size_t at = 0;
        bool same = true;
        store_.arena.for_each_span(first, end, [&](const std::uint8_t* p, std::size_t n) {
            same = same && std::memcmp(p, want.data() + at, n) == 0;
            at += n;
        });
        return same;
    }

    // File 2 is judged as relocating would place it, without changing its record.
    void verify() {
        ASSERT_EQ(store_.check_invariants(), "");
        ASSERT_EQ(store_.current_doc, m_.current);
        const Document& f1 = store_.docs[0];
        const Document& f2 = store_.docs[1];
        const TextPos d = f1.text_end + 1 - f2.text_start;
        EXPECT_TRUE(holds(f1.text_start, f1.text_end, m_.text[0])) << "file 1";
        EXPECT_TRUE(holds(f2.text_start + d, f2.text_end + d, m_.text[1])) << "file 2";
        EXPECT_EQ(f1.cursor - f1.text_start, m_.cursor[0]);
        EXPECT_EQ(f2.cursor - f2.text_start, m_.cursor[1]);
        EXPECT_TRUE(holds(store_.clip_start, store_.arena_end, m_.clip)) << "clipboard";
        EXPECT_EQ(store_.free_bytes(), model_free());
        EXPECT_EQ(store_.free_bytes(), store_.arena.gap_len());
    }

    TextStore store_;
    Model m_;
    std::mt19937_64 rng_;
};

TEST(ArenaModel, RandomSequencesMatchThePlainModel) {
    const struct {
        std::uint64_t seed;
        std::uint64_t support;
    } runs[] = {{1, 0}, {2, 7}, {3, 1234}, {4, 40000}};
    for (const auto& r : runs) {
        SCOPED_TRACE("seed " + std::to_string(r.seed));
        ModelRun run(r.seed, r.support);
        run.run(2500);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tdx
