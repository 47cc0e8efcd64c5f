// line_log.h - a stream buffer that many threads may write to at once: each thread's characters wait
// in a line of its own and go to the target buffer a whole line at a time, under one lock.
#pragma once

#include <mutex>
#include <streambuf>

// Put behind std::cerr when it goes to cerr.txt: the frame, the session's dispatch threads and the
// other workers all write diagnostic lines there. A line's characters are written when its '\n'
// comes; flushing does not cut a line. What a thread leaves without an end of line goes when the
// buffer is destroyed, if that thread destroys it.
class lineLockedBuf : public std::streambuf {
public:
    explicit lineLockedBuf(std::streambuf* target) : target(target) {}
    ~lineLockedBuf() override;
    lineLockedBuf(const lineLockedBuf&) = delete;
    lineLockedBuf& operator=(const lineLockedBuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void writeLine(const char* s, std::streamsize n);
    std::streambuf* target;
    std::mutex lock;
};
