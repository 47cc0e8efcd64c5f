// line_file_buf_test.cpp - the diagnostic file's stream buffer: lines written in pieces by several
// threads at once come out whole and in each thread's order; a line shows in the file once it
// ends, not at a flush before; an unfinished line is written when the buffer goes.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gl_test_context.h"
#include "platform/line_file_buf.h"
#include "platform/paths.h"

namespace {

std::string fileText(const std::string& path) {
    std::string text;
    readWholeFile(path, text);
    return text;
}

TEST(LineFileBuf, LinesWrittenInPiecesByManyThreadsComeOutWholeAndInOrder) {
    tempDir dir;
    const std::string path = dir.file("cerr.txt");
    constexpr int THREADS = 6, LINES = 400;
    {
        lineFileBuf_t buf(path);
        ASSERT_TRUE(buf.isOpen());
        std::ostream out(&buf);
        out.setf(std::ios::unitbuf);  // as the standard error stream: a flush after every insertion
        std::vector<std::thread> writers;
        for (int t = 0; t < THREADS; ++t)
            writers.emplace_back([&out, t] {
                for (int i = 0; i < LINES; ++i) out << "writer " << t << " line " << i << " end" << std::endl;
            });
        for (std::thread& w : writers) w.join();
    }
    std::istringstream in(fileText(path));
    std::string line;
    std::vector<int> next(THREADS, 0);
    int count = 0;
    while (std::getline(in, line)) {
        int t = -1, i = -1;
        char end[4] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d %3s", &t, &i, end), 3) << line;
        ASSERT_STREQ(end, "end") << line;
        ASSERT_TRUE(t >= 0 && t < THREADS) << line;
        EXPECT_EQ(i, next[size_t(t)]++) << line;
        ++count;
    }
    EXPECT_EQ(count, THREADS * LINES);
}

TEST(LineFileBuf, ALineShowsOnceItEndsAndAnUnfinishedOneWhenTheBufferGoes) {
    tempDir dir;
    const std::string path = dir.file("cerr.txt");
    {
        lineFileBuf_t buf(path);
        std::ostream out(&buf);
        out << "screen " << std::flush;
        EXPECT_EQ(fileText(path), "") << "a flush does not cut the line";
        out << 51 << '\n';
        EXPECT_EQ(fileText(path), "screen 51\n") << "seen as soon as it ends";
        out << "status a\nstatus b\nleft";
        EXPECT_EQ(fileText(path), "screen 51\nstatus a\nstatus b\n");
    }
    EXPECT_EQ(fileText(path), "screen 51\nstatus a\nstatus b\nleft");
}

TEST(LineFileBuf, AFileThatCannotOpenTakesTheTextAndWritesNothing) {
    lineFileBuf_t buf("/nonexistent-folder/cerr.txt");
    EXPECT_FALSE(buf.isOpen());
    std::ostream out(&buf);
    out << "lost" << std::endl;
    EXPECT_TRUE(out.good());
}

}  // namespace
