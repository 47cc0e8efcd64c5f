// entity_script.cpp - the script tokenizer of bsp_file_t, $include files and the entity parser.
//
// The entity text is a list of blocks "{ "key" "value" ... }". Tokens are separated by blanks
// (any byte <= 32 as a signed char, so also 128..255); ';', '#' and "//" start a comment up to
// the end of the line; a token in double quotes may hold blanks and newlines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/exceptions.h"
#include "map/bsp_file.h"
#include "platform/paths.h"

namespace {

// Turns entity text into key/value pairs by pulling one token at a time. nextToken writes each
// token over the last one in the shared token buffer, so callers copy it before reading on. Open
// scripts form a stack: $include pushes a file, and running out of text pops back to the includer.
// startParsing comes first; ParseEntity is then called until it returns false, and it leaves each
// key token for ParseEpar to pick up. Malformed input throws basic_exception.
constexpr int MAX_TOKEN = 511;
constexpr size_t MAX_KEY = 30;
constexpr size_t MAX_VALUE = 1022;
const char* const MEMORY_BUFFER = "memory buffer";

[[noreturn]] void failLine(const char* format, int line) {
    char text[256];
    std::snprintf(text, sizeof text, format, line);
    throw basic_exception(text);
}

bool isBlank(char c) { return static_cast<signed char>(c) <= 32; }

// Reads the file whole into buf (with a NUL byte after the last one); returns its length.
size_t loadFileBytes(const std::string& path, std::vector<char>& buf) {
    FILE* f = nullptr;
    const char* reason = "path outside data/map";
    if (isAllowedIncludePath(path)) {
        f = openFile(path, "rb");
        if (!f) reason = std::strerror(errno ? errno : ENOENT);
    }
    if (!f) {
        char text[256];
        std::snprintf(text, sizeof text, "Error opening %s: %s", path.c_str(), reason);
        throw basic_exception(text);
    }
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0) size = 0;
    buf.assign(size_t(size) + 1, '\0');
    size_t got = std::fread(buf.data(), 1, size_t(size), f);
    // Closed before the length check, so that the throw below does not leak the handle.
    std::fclose(f);
    if (got != size_t(size)) throw basic_exception("File read failure");
    return size_t(size);
}

}  // namespace

std::string prefixBasePath(const char* path) {
    // The base directory of scripts is empty: include paths are used as written.
    return path;
}

// Accepts a relative path at least one level below data/map, ignoring case in those two names.
// Empty and "." parts are dropped first, so Data/./map//a.txt passes with three parts, while
// data/map alone has two and fails.
bool isAllowedIncludePath(const std::string& given) {
    std::string path = slashPath(given);
    if (path.empty() || path[0] == '/' || (path.size() > 1 && path[1] == ':')) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts.size() >= 3 && strcasecmp(parts[0].c_str(), "data") == 0 && strcasecmp(parts[1].c_str(), "map") == 0;
}

// The text is not copied, so the buffer must outlive the parsing. scripts[1] is the bottom of the
// stack, which is how popScript recognises the end of all input.
void bsp_file_t::startParsing(const char* buffer, size_t length) {
    script = &scripts[1];
    script->name = MEMORY_BUFFER;
    script->buffer.clear();
    script->cursor = buffer;
    script->end = buffer + length;
    script->line = 1;
    line = 1;
}

void bsp_file_t::pushScript(const char* path) {
    if (script == &scripts[MAX_INCLUDES - 1]) throw basic_exception("script file exceeded MAX_INCLUDES");
    scriptRecord_t* next = script + 1;
    next->name = prefixBasePath(path);
    // script moves up only after the load succeeds, so a throw here leaves the including script
    // current.
    size_t length = loadFileBytes(next->name, next->buffer);
    script = next;
    std::printf("entering %s\n", script->name.c_str());
    script->line = 1;
    line = 1;
    script->cursor = script->buffer.data();
    script->end = script->cursor + length;
}

bool bsp_file_t::popScript(bool crossLine) {
    // A caller that needs its token on the current line gets an exception instead of false, so
    // nextToken(false) either returns true or throws.
    if (!crossLine) failLine("Line %i is incomplete\n", line);
    if (script == &scripts[1]) return false;
    script->buffer.clear();
    script->buffer.shrink_to_fit();
    script->cursor = script->end = nullptr;
    --script;
    line = script->line;
    std::printf("returning to %s\n", script->name.c_str());
    // The includer's cursor already stands after the include path, so reading resumes there; if
    // that script is exhausted too, this pops again.
    return nextToken(crossLine);
}

bool bsp_file_t::nextToken(bool crossLine) {
    for (;;) {
        if (script->cursor >= script->end) return popScript(crossLine);

        // Blanks; each newline ends a line.
        while (script->cursor < script->end && isBlank(*script->cursor)) {
            if (*script->cursor++ == '\n') {
                if (!crossLine) failLine("Line %i is incomplete\n", line);
                line = ++script->line;
            }
        }
        if (script->cursor >= script->end) return popScript(crossLine);

        // Comments run to the end of the line.
        const char* p = script->cursor;
        if (*p == ';' || *p == '#' || (*p == '/' && p + 1 < script->end && p[1] == '/')) {
            if (!crossLine) failLine("Line %i is incomplete\n", line);
            while (script->cursor < script->end && *script->cursor != '\n') ++script->cursor;
            if (script->cursor < script->end) {
                ++script->cursor;
                line = ++script->line;
            }
            continue;
        }

        int n = 0;
        if (*p == '"') {
            ++script->cursor;
            while (script->cursor < script->end && *script->cursor != '"') {
                if (n == MAX_TOKEN) failLine("Token too large on line %i\n", line);
                token[n++] = *script->cursor++;
            }
            if (script->cursor < script->end) ++script->cursor;
        } else {
            // Only a blank or ';' ends a bare token: a;b yields a and then a comment, while a#b
            // and a//b stay whole.
            while (script->cursor < script->end && *script->cursor != ';' && !isBlank(*script->cursor)) {
                if (n == MAX_TOKEN) failLine("Token too large on line %i\n", line);
                token[n++] = *script->cursor++;
            }
        }
        token[n] = '\0';

        if (std::strcmp(token, "$include") != 0) return true;
        // The path must follow on the same line. The loop then goes on with the included file's
        // first token, so the caller never sees the directive.
        nextToken(false);
        pushScript(token);
    }
}

// Appends one block to bsp.entities. Input that ends before a block gives false, while input that
// ends inside one throws.
bool ParseEntity(bsp_file_t& bsp) {
    if (!bsp.nextToken(true)) return false;
    if (std::strcmp(bsp.token, "{") != 0) throw basic_exception("ParseEntity: { not found");
    if (bsp.num_entities == MAX_MAP_ENTITIES) throw basic_exception("num_entities == MAX_MAP_ENTITIES");
    bsp.entities.emplace_back();
    ++bsp.num_entities;
    for (;;) {
        if (!bsp.nextToken(true)) throw basic_exception("ParseEntity: EOF without closing brace");
        if (std::strcmp(bsp.token, "}") == 0) return true;
        epar_t pair = ParseEpar(bsp);
        bsp.entities.back().pairs.push_back(std::move(pair));
    }
}

// Expects the key already in bsp.token and reads the value itself, which must start on the key's
// line.
epar_t ParseEpar(bsp_file_t& bsp) {
    epar_t pair;
    if (std::strlen(bsp.token) > MAX_KEY) throw basic_exception("ParseEpar: token too long");
    pair.key = bsp.token;
    bsp.nextToken(false);
    if (std::strlen(bsp.token) > MAX_VALUE) throw basic_exception("ParseEpar: token too long");
    pair.value = bsp.token;
    return pair;
}

// Searches from the back, so the last duplicate wins: angle 90 followed by angle 180 gives 180. An
// absent key looks the same as an empty value. The pointer refers to the entity's own string and
// lasts only while that pair is unchanged.
const char* getEntityValue(const bspEntity_t& entity, const char* key) {
    for (auto it = entity.pairs.rbegin(); it != entity.pairs.rend(); ++it)
        if (it->key == key) return it->value.c_str();
    return "";
}
