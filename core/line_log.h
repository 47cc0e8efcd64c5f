// line_log.h - the diagnostic log that several threads write: whole lines, one at a time.
#pragma once

#include <map>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

// A stream buffer in front of another (start-up puts one between std::cerr and cerr.txt). Each thread's
// text waits until its line ends and the line then goes to the target whole, under one lock: the
// threads never race on the file's buffer, and a line written in pieces is not cut by another thread's.
class lineLog_t : public std::streambuf {
public:
    explicit lineLog_t(std::streambuf* target) : target(target) {}
    ~lineLog_t() override { finish(); }
    lineLog_t(const lineLog_t&) = delete;
    lineLog_t& operator=(const lineLog_t&) = delete;
    // Writes what every thread left without an end of line, and flushes the target.
    void finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    std::streambuf* target;
    std::mutex lock;                                // guards pending and the target
    std::map<std::thread::id, std::string> pending; // each thread's unfinished line
};
