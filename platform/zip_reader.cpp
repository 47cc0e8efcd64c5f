// zip_reader.cpp - zipReader_t on minizip's unzip API, with an in-memory stream for the bytes form.
#include "platform/zip_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace {
// A read-only stream over bytes in memory, for minizip's file functions.
struct memoryStream_t {
    // Borrowed, not owned: the string must stay alive and unchanged while the archive is open.
    const std::string* bytes;
    uint64_t position = 0;
};

// opaque is already the stream that openMemory set up, so it is handed back as the handle and the
// name is ignored. Any mode but plain reading gets null, which minizip takes as a failed open.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return opaque;
}

// Gives a short count at the end of the bytes. With 100 bytes and position 90, a request for 20
// copies 10, and the next one returns 0.
uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* s = static_cast<memoryStream_t*>(stream);
    const uint64_t total = s->bytes->size();
    if (s->position >= total) return 0;
    const uint64_t n = std::min<uint64_t>(size, total - s->position);
    std::memcpy(buffer, s->bytes->data() + s->position, size_t(n));
    s->position += n;
    return uLong(n);
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<memoryStream_t*>(stream)->position; }

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<memoryStream_t*>(stream);
    const uint64_t total = s->bytes->size();
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = s->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = total;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    // Written without base + offset, which could wrap; the first test keeps total - offset from
    // going below zero. With total 100 and base 90, offset 10 lands on the end and is accepted,
    // while 11 fails because 90 > 89.
    if (offset > total || base > total - offset) return -1;
    s->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }
}  // namespace

struct zipReader_t::impl_t {
    unzFile file = nullptr;
    // Lives in the heap-held impl_t because minizip keeps its address as the stream handle until
    // the archive is closed.
    memoryStream_t memory{nullptr};
};

zipReader_t::zipReader_t() : impl(std::make_unique<impl_t>()) {}

zipReader_t::~zipReader_t() { close(); }

// Runs before every open as well as on destruction, so a failed open leaves no entry details from
// the previous archive.
void zipReader_t::close() {
    if (impl->file) unzClose(impl->file);
    impl->file = nullptr;
    entryName.clear();
    entrySize = 0;
    entryEncrypted = false;
    visited = 0;
}

bool zipReader_t::openFile(const std::string& path) {
    close();
    impl->file = unzOpen64(path.c_str());
    return impl->file != nullptr;
}

bool zipReader_t::openMemory(const std::string& bytes) {
    close();
    // Must be set before unzOpen2_64, which already reads through these callbacks to find the
    // archive's directory.
    impl->memory = memoryStream_t{&bytes, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = memoryOpen;
    functions.zread_file = memoryRead;
    functions.zwrite_file = memoryWrite;
    functions.ztell64_file = memoryTell;
    functions.zseek64_file = memorySeek;
    functions.zclose_file = memoryClose;
    functions.zerror_file = memoryError;
    functions.opaque = &impl->memory;
    impl->file = unzOpen2_64("memory", &functions);
    return impl->file != nullptr;
}

bool zipReader_t::loadCurrent() {
    unz_file_info64 info{};
    char name[1024];
    if (unzGetCurrentFileInfo64(impl->file, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    // A longer name is cut to the buffer, and a name may hold a NUL: either way it is kept with
    // its bytes, so that it matches no name a caller looks for.
    entryName.assign(name, std::min<size_t>(info.size_filename, sizeof name));
    // A 1500-byte name becomes its first 1024 bytes plus a NUL, 1025 in all; a name of exactly
    // 1024 bytes gets no extra NUL.
    if (info.size_filename > sizeof name) entryName += '\0';
    entrySize = info.uncompressed_size;
    // Bit 0 of a ZIP entry's flags marks it as encrypted.
    entryEncrypted = (info.flag & 1) != 0;
    ++visited;
    return true;
}

bool zipReader_t::first() {
    if (!impl->file) return false;
    visited = 0;
    return unzGoToFirstFile(impl->file) == UNZ_OK && loadCurrent();
}

bool zipReader_t::next() {
    // visited counts the entries loaded since first(), so the walk stops at the limit even if the
    // directory goes on.
    if (!impl->file || visited >= MAX_ENTRIES) return false;
    return unzGoToNextFile(impl->file) == UNZ_OK && loadCurrent();
}

bool zipReader_t::folder() const {
    return !entryName.empty() && (entryName.back() == '/' || entryName.back() == '\\');
}

bool zipReader_t::read(uint64_t cap, std::string& out) {
    out.clear();
    // The declared size is tested first, so an entry that admits to being too large is refused
    // before anything is decompressed.
    if (!impl->file || entryEncrypted || entrySize > cap) return false;
    if (unzOpenCurrentFile(impl->file) != UNZ_OK) return false;
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(impl->file, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before the append, so out never holds more than cap bytes even if the declared
        // size was wrong.
        if (out.size() + size_t(n) > cap) {
            ok = false;
            break;
        }
        out.append(buffer, size_t(n));
    }
    // The CRC is checked when the whole entry was read.
    if (unzCloseCurrentFile(impl->file) != UNZ_OK) ok = false;
    // minizip skips the CRC comparison when an entry was not read to its declared end, so data
    // that stops short is caught here by its length.
    if (ok && out.size() != entrySize) ok = false;
    if (!ok) out.clear();
    return ok;
}
