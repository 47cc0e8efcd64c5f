// zip_builder.cpp - the tests' archives, through minizip's zip API.
#include "zip_builder.h"

#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Packs named contents into a deflated zip archive, optionally placed behind stub bytes, and can
// hand the archive back as a string by way of a temporary file.
bool writeZip(const std::string& path, const zipEntries_t& entries, const std::string& stub) {
    {
        // The inner scope closes the stream, so the stub is on disk before minizip opens the same
        // path to append.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << stub;
        if (!out) return false;
    }
    zipFile zip = zipOpen64(path.c_str(), stub.empty() ? APPEND_STATUS_CREATE : APPEND_STATUS_CREATEAFTER);
    if (!zip) return false;
    bool ok = true;
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, content.size() >= 0xFFFFFFFFu) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, content.data(), unsigned(content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before ok, so the archive is closed even after an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string zipBytes(const zipEntries_t& entries, const std::string& stub) {
    char path[] = "/tmp/bv_zip_XXXXXX";
    // mkstemp creates the file and writes its unique name into path, which writeZip then reopens
    // by name.
    const int fd = ::mkstemp(path);
    if (fd < 0) return {};
    ::close(fd);
    std::string bytes;
    if (writeZip(path, entries, stub)) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    std::remove(path);
    return bytes;
}
