// paths.cpp - case-insensitive path fallback and atomic file replacement.
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {
// Finds files whatever the case of their names, reads them whole, and replaces them through a
// temporary file. Reading goes through openFile to resolvePath, which tries the exact path and
// searches directories only if that fails. Writing skips this search and merely turns backslashes
// into slashes, so a new file keeps the case it was given. Existence is judged by stat, which
// follows symbolic links: a dangling link counts as absent.
bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}
}  // namespace

std::string slashPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

std::string resolvePath(const std::string& given) {
    std::string path = slashPath(given);
    if (path.empty()) return {};
    if (exists(path)) return path;
    std::vector<std::string> parts;
    size_t start = 0;
    bool absolute = path[0] == '/';
    // Empty components are skipped, so "a//b/" gives just "a" and "b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string cur = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string next = cur + parts[i];
        // An exact name is preferred at each level. For "Data/Map.txt" with "data/map.txt" on
        // disk, cur goes from "" to "data/", then to "data/map.txt".
        if (!exists(next)) {
            DIR* d = ::opendir(cur.empty() ? "." : cur.c_str());
            if (!d) return {};
            std::string found;
            while (dirent* e = ::readdir(d)) {
                // When several entries differ only by case, the first one readdir returns is
                // taken.
                if (::strcasecmp(e->d_name, parts[i].c_str()) == 0) {
                    found = e->d_name;
                    break;
                }
            }
            ::closedir(d);
            if (found.empty()) return {};
            next = cur + found;
        }
        cur = next;
        if (i + 1 < parts.size()) cur += "/";
    }
    return cur;
}

FILE* openFile(const std::string& path, const char* mode) {
    // "r+" counts as reading too, since it needs an existing file.
    if (mode && mode[0] == 'r') {
        std::string p = resolvePath(path);
        if (p.empty()) return nullptr;
        return std::fopen(p.c_str(), mode);
    }
    return std::fopen(slashPath(path).c_str(), mode);
}

bool readWholeFile(const std::string& path, std::string& out) {
    FILE* f = openFile(path, "rb");
    if (!f) return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread also returns 0 on an error, and only ferror tells that from the end of the file.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeFileAtomically(const std::string& given, const std::string& bytes, unsigned mode) {
    std::string path = slashPath(given);
    // Staying in the same directory keeps the rename within one file system; the process id
    // separates concurrent processes.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode_t(mode));
    if (fd < 0) return false;
    // open masks the mode with the umask (0666 under 022 gives 0644), so the exact mode is set
    // here.
    if (::fchmod(fd, mode_t(mode)) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    size_t off = 0;
    while (off < bytes.size()) {
        // write may take only part of the bytes; off marks where the next call resumes.
        ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        off += size_t(w);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}
