// line_file_buf.cpp - whole lines to a file from any thread.
#include "platform/line_file_buf.h"

#include <map>

lineFileBuf_t::lineFileBuf_t(const std::string& path) : file(std::fopen(path.c_str(), "w")) {}

lineFileBuf_t::~lineFileBuf_t() {
    writeOut(pending(), true);
    std::lock_guard<std::mutex> hold(lock);
    if (file) std::fclose(file);
    file = nullptr;
}

std::string& lineFileBuf_t::pending() {
    // Keyed by buffer: a thread may write to more than one.
    thread_local std::map<const lineFileBuf_t*, std::string> texts;
    return texts[this];
}

void lineFileBuf_t::writeOut(std::string& text, bool all) {
    const size_t end = all ? text.size() : text.rfind('\n') + 1;  // npos + 1 is 0: no whole line yet
    if (end == 0) return;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (file) {
            std::fwrite(text.data(), 1, end, file);
            std::fflush(file);
        }
    }
    text.erase(0, end);
}

lineFileBuf_t::int_type lineFileBuf_t::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize lineFileBuf_t::xsputn(const char* s, std::streamsize n) {
    if (n <= 0) return 0;
    std::string& text = pending();
    text.append(s, size_t(n));
    writeOut(text, false);
    return n;
}

// The error stream flushes after every insertion (unitbuf): a line in the making waits for its end.
int lineFileBuf_t::sync() {
    writeOut(pending(), false);
    return 0;
}
