// Recovery files: when the terminal hangs up or the process is told to end
// (and, with async-signal-safe calls only, when it crashes), each modified,
// non-empty document is written under a new name, never over the original.
// No box is shown: the terminal is gone. The first place is the document's own
// directory; where that cannot take the file (not writable, gone, every name
// taken, the name too long) the support directory and then the home directory
// take it under a name that says where the text came from. Where each file went
// is reported on standard error once the terminal is given back.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "files/document_io.h"
#include "files/file_commands.h"
#include "files/file_paths.h"
#include "editor/editor.h"

extern char** environ;

namespace tdx {

namespace {

// The user's own text, so only the user may read it.
constexpr std::uint32_t RECOVERY_FILE_MODE = 0600;
// Enough numbered names for any sane number of earlier recoveries.
constexpr int MAX_RECOVERY_SUFFIX = 1000;
// The longest name a directory entry may have.
constexpr std::size_t NAME_MAX_BYTES = 255;
// Room for any path the recovery names are built into.
constexpr std::size_t PATH_BYTES = 8192;
constexpr const char* RECOVERED_PREFIX = "recovered-";
constexpr const char* SAVE_SUFFIX = ".save";

// ---- names, built into fixed buffers (usable inside a signal handler) -----------

struct PathBuffer {
    char bytes[PATH_BYTES];
    std::size_t len = 0;
    bool overflow = false;
    void add(const char* s, std::size_t n) {
        if (len + n >= PATH_BYTES) {
            overflow = true;
            return;
        }
        std::memcpy(bytes + len, s, n);
        len += n;
        bytes[len] = '\0';
    }
    void add(const char* s) { add(s, std::strlen(s)); }
    void add_number(int n) {
        char digits[12];
        std::size_t k = 0;
        do {
            digits[k++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0 && k < sizeof digits);
        char out[12];
        for (std::size_t i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
        add(out, k);
    }
};

// The bare name of a document's recovery file: `<file_name>.save`.
void own_name(PathBuffer& b, const Document& doc) {
    b.add(doc.untitled ? "Untitled" : doc.file_name.c_str());
    b.add(SAVE_SUFFIX);
}

// The name in a fallback place: `recovered-` + the document's directory with
// "/" as "_" + "_" + its name + `.save`, cut at the front of the directory part
// so that the whole name, with a numbered suffix, stays a legal name.
void fallback_name(PathBuffer& b, const Document& doc) {
    const char* name = doc.untitled ? "Untitled" : doc.file_name.c_str();
    const std::size_t name_len = std::strlen(name);
    const char* dir = doc.dir_path.c_str();
    std::size_t dir_len = doc.dir_path.size();
    while (dir_len > 0 && *dir == '/') {
        ++dir;
        --dir_len;
    }
    const std::size_t fixed = std::strlen(RECOVERED_PREFIX) + std::strlen(SAVE_SUFFIX) + 5;  // ".1000"
    std::size_t budget = NAME_MAX_BYTES > fixed ? NAME_MAX_BYTES - fixed : 0;
    b.add(RECOVERED_PREFIX);
    if (name_len + 1 < budget && dir_len > 0) {
        const std::size_t keep = std::min(dir_len, budget - name_len - 1);
        for (std::size_t i = dir_len - keep; i < dir_len; ++i) {
            const char c = dir[i] == '/' ? '_' : dir[i];
            b.add(&c, 1);
        }
        b.add("_");
        budget -= keep + 1;
    }
    // A name longer than the budget keeps its end (the extension tells the most).
    const std::size_t take = std::min(name_len, budget);
    b.add(name + (name_len - take), take);
    b.add(SAVE_SUFFIX);
}

// `dir` + "/" + `name` [+ "." + n].
void full_path(PathBuffer& out, const char* dir, const PathBuffer& name, int n) {
    out.len = 0;
    out.overflow = false;
    out.bytes[0] = '\0';
    const std::size_t dir_len = std::strlen(dir);
    out.add(dir, dir_len);
    if (dir_len == 0 || dir[dir_len - 1] != '/') out.add("/");
    out.add(name.bytes, name.len);
    if (n > 0) {
        out.add(".");
        out.add_number(n);
    }
}

// ---- the ordinary path, from the editor's own thread ----------------------------------

bool write_all(FileServices& fs, FileHandle h, const ByteRanges& data) {
    for (auto range : data) {
        std::size_t written = 0;
        if (fs.write(h, range.data(), range.size(), written) != 0 || written != range.size()) return false;
    }
    return fs.sync(h) == 0;
}

// The first free name `name`, `name.1`, ... in `dir`, created exclusively so
// that nothing existing is ever replaced. The path written, or empty.
std::string write_in(FileServices& fs, const std::string& dir, const PathBuffer& name, const ByteRanges& data) {
    if (dir.empty()) return {};
    PathBuffer path;
    for (int i = 0; i <= MAX_RECOVERY_SUFFIX; ++i) {
        full_path(path, dir.c_str(), name, i);
        if (path.overflow) return {};
        FileHandle h = -1;
        const int err = fs.create_new(path.bytes, RECOVERY_FILE_MODE, h);
        if (err == EEXIST) continue;
        if (err != 0) return {};
        const bool ok = write_all(fs, h, data);
        const bool closed = fs.close(h) == 0;
        if (ok && closed) return path.bytes;
        fs.unlink(path.bytes);  // a partial copy would mislead
        return {};
    }
    return {};
}

std::string env_value(const std::vector<std::string>& env, const std::string& name) {
    for (const std::string& e : env)
        if (e.size() > name.size() && e.compare(0, name.size(), name) == 0 && e[name.size()] == '=')
            return e.substr(name.size() + 1);
    return {};
}

// ---- the crash path: async-signal-safe calls only --------------------------------------

bool raw_write_all(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

struct RawSpan {
    const TextStore* text;
    TextPos first;
    TextPos end;
    bool end_byte;
};

// Writes the document's bytes in `dir`; true when a whole copy was written.
bool raw_write_in(const char* dir, const PathBuffer& name, const RawSpan& span) {
    if (!dir || !*dir) return false;
    PathBuffer path;
    for (int i = 0; i <= MAX_RECOVERY_SUFFIX; ++i) {
        full_path(path, dir, name, i);
        if (path.overflow) return false;
        const int fd = ::open(path.bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, RECOVERY_FILE_MODE);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        bool ok = true;
        if (span.end > span.first) {
            span.text->arena.for_each_span(span.first, span.end, [&ok, fd](const std::uint8_t* p, std::size_t n) {
                if (ok && n) ok = raw_write_all(fd, p, n);
            });
        }
        if (ok && span.end_byte) {
            const std::uint8_t end = END_MARKER;
            ok = raw_write_all(fd, &end, 1);
        }
        if (ok) ok = ::fsync(fd) == 0 || errno == EINVAL;
        if (::close(fd) != 0) ok = false;
        if (!ok) ::unlink(path.bytes);
        return ok;
    }
    return false;
}

const char* raw_home() {
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) == 0) return *e + 5;
    return nullptr;
}

void report_line(std::string& out, const Document& doc, const std::string& where) {
    const std::string name = doc.untitled ? std::string("Untitled") : join_path(doc.dir_path, doc.file_name);
    if (where.empty())
        out += "tandrix: the unsaved text of " + name + " could not be written anywhere\n";
    else
        out += "tandrix: the unsaved text of " + name + " was written to " + where + "\n";
}

}  // namespace

void write_recovery_files(Editor& ed) {
    FileServices& fs = ed.platform.files();
    // Both records up to date (file 2's positions lag while file 1 is edited).
    ed.text.sync_documents();
    const std::string home = env_value(ed.platform.environment(), "HOME");
    std::string report;
    for (const Document& doc : ed.text.docs) {
        if (!doc.modified || doc.text_end == doc.text_start) continue;
        const ByteRanges data = document_bytes(ed.text, doc);
        PathBuffer own, elsewhere;
        own_name(own, doc);
        fallback_name(elsewhere, doc);
        std::string where = write_in(fs, doc.dir_path, own, data);
        if (where.empty()) where = write_in(fs, ed.startup.support_dir, elsewhere, data);
        if (where.empty()) where = write_in(fs, home, elsewhere, data);
        report_line(report, doc, where);
    }
    ed.platform.exit_report += report;
}

void write_recovery_files_after_crash(void* editor) {
    const Editor& ed = *static_cast<const Editor*>(editor);
    const TextStore& text = ed.text;
    const Document& f1 = text.docs[0];
    const Document& f2 = text.docs[1];
    for (int i = 0; i < 2; ++i) {
        const Document& doc = text.docs[i];
        if (!doc.modified || doc.text_end == doc.text_start) continue;
        RawSpan span{&text, doc.text_start, doc.text_end, saves_end_marker(doc)};
        // While file 1 is edited, file 2's positions lag: its text follows
        // file 1's end marker.
        if (i == 1 && text.current_doc == 1) {
            span.first = f1.text_end + 1;
            span.end = span.first + (f2.text_end - f2.text_start);
        }
        if (span.end > text.arena_end || span.end < span.first) continue;  // the records are broken
        PathBuffer own, elsewhere;
        own_name(own, doc);
        fallback_name(elsewhere, doc);
        if (raw_write_in(doc.dir_path.c_str(), own, span)) continue;
        if (raw_write_in(ed.startup.support_dir.c_str(), elsewhere, span)) continue;
        raw_write_in(raw_home(), elsewhere, span);
    }
}

}  // namespace tdx
