// line_log.cpp - each thread's text held to the end of its line, then written whole under the lock.
#include "core/line_log.h"

// Gathers each thread's characters under its id and passes them on up to the last newline. xsputn
// does this work, and overflow feeds it single characters. sync flushes only the target, so
// unfinished text waits for finish, which the destructor also calls.
std::streamsize lineLog_t::xsputn(const char* s, std::streamsize n) {
    if (n <= 0) return 0;
    std::lock_guard<std::mutex> hold(lock);
    std::string& line = pending[std::this_thread::get_id()];
    line.append(s, size_t(n));
    const size_t end = line.rfind('\n');
    if (end != std::string::npos) {
        target->sputn(line.data(), std::streamsize(end + 1));
        line.erase(0, end + 1);
    }
    // Dropping empty entries keeps ended threads from piling up in the map.
    if (line.empty()) pending.erase(std::this_thread::get_id());
    return n;
}

lineLog_t::int_type lineLog_t::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

int lineLog_t::sync() {
    std::lock_guard<std::mutex> hold(lock);
    return target->pubsync();
}

void lineLog_t::finish() {
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& [thread, line] : pending) target->sputn(line.data(), std::streamsize(line.size()));
    pending.clear();
    target->pubsync();
}
