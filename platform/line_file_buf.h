// line_file_buf.h - a stream buffer that writes whole lines to a file, from any thread: what one
// thread writes is kept apart until its line ends (or it flushes), then goes to the file under one
// lock and is flushed, so that the lines of several threads never mix and a reader sees each line
// as soon as it ends. Start-up points the standard error stream at one (cerr.txt).
#pragma once

#include <cstdio>
#include <mutex>
#include <streambuf>
#include <string>

class lineFileBuf_t : public std::streambuf {
public:
    // Opens (truncates) the file; isOpen() says whether it opened.
    explicit lineFileBuf_t(const std::string& path);
    ~lineFileBuf_t() override;
    lineFileBuf_t(const lineFileBuf_t&) = delete;
    lineFileBuf_t& operator=(const lineFileBuf_t&) = delete;
    bool isOpen() const { return file != nullptr; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    // This thread's text not yet written, for this buffer.
    std::string& pending();
    // Writes the complete lines of `text` (all of it when `all`), leaving the rest in it.
    void writeOut(std::string& text, bool all);
    std::FILE* file = nullptr;
    std::mutex lock;  // the file
};
