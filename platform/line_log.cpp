// line_log.cpp - lineLockedBuf: whole lines from each thread, one at a time.
#include "platform/line_log.h"

#include <string>

namespace {
// The calling thread's unfinished line (one buffer of this kind stands behind std::cerr).
thread_local std::string pending;
}  // namespace

lineLockedBuf::~lineLockedBuf() {
    if (!pending.empty()) writeLine(pending.data(), std::streamsize(pending.size()));
    pending.clear();
    std::lock_guard<std::mutex> hold(lock);
    if (target) target->pubsync();
}

void lineLockedBuf::writeLine(const char* s, std::streamsize n) {
    std::lock_guard<std::mutex> hold(lock);
    if (target) target->sputn(s, n);
}

lineLockedBuf::int_type lineLockedBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize lineLockedBuf::xsputn(const char* s, std::streamsize n) {
    pending.append(s, size_t(n));
    size_t end = pending.rfind('\n');
    if (end != std::string::npos) {
        writeLine(pending.data(), std::streamsize(end + 1));
        pending.erase(0, end + 1);
    }
    return n;
}

int lineLockedBuf::sync() {
    std::lock_guard<std::mutex> hold(lock);
    return target && target->pubsync() == -1 ? -1 : 0;
}
