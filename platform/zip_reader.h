// zip_reader.h - reading the entries of a ZIP archive (minizip), from a file or from memory. The
// archive may have data before it, as self-extracting packages have. Nothing is ever written by
// this reader: callers get each entry's name, size and, on request, its bytes under a cap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class zipReader_t {
public:
    zipReader_t();
    ~zipReader_t();
    zipReader_t(const zipReader_t&) = delete;
    zipReader_t& operator=(const zipReader_t&) = delete;

    // False when the file or the bytes are not a readable ZIP archive. The bytes must outlive the
    // reader.
    bool openFile(const std::string& path);
    bool openMemory(const std::string& bytes);

    // Moves to the first or the next entry; false at the end of the list or on a damaged
    // directory. At most MAX_ENTRIES entries are ever visited.
    static constexpr int MAX_ENTRIES = 65535;
    bool first();
    bool next();

    // The current entry: its name as stored (8-bit bytes, '/' or '\\' between folders), its
    // declared uncompressed size, and whether it is encrypted or a folder.
    const std::string& name() const { return entryName; }
    uint64_t size() const { return entrySize; }
    bool encrypted() const { return entryEncrypted; }
    bool folder() const;

    // Reads the current entry whole. False (out emptied) when it is encrypted, holds more than
    // cap bytes whatever its declared size, or is damaged (its data or its CRC).
    bool read(uint64_t cap, std::string& out);

private:
    struct impl_t;
    std::unique_ptr<impl_t> impl;
    std::string entryName;
    uint64_t entrySize = 0;
    bool entryEncrypted = false;
    int visited = 0;
    bool loadCurrent();
    void close();
};
