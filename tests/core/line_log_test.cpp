// line_log_test.cpp - the diagnostic log written by several threads through one stream, as std::cerr
// is: every line arrives whole, and a line left unfinished is written at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/line_log.h"

TEST(LineLog, LinesWrittenInPiecesByManyThreadsArriveWhole) {
    constexpr int threads = 4, lines = 300;
    std::stringbuf file;
    {
        lineLog_t log(&file);
        std::ostream out(&log);
        out.setf(std::ios::unitbuf);  // as std::cerr: a flush after every piece
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < lines; ++i) out << "line " << t << " " << i << std::endl;
            });
        for (auto& w : writers) w.join();
        out << "unfinished";
    }
    std::istringstream text(file.str());
    std::map<int, int> next;  // each thread's lines in its own order
    std::string line;
    int whole = 0;
    while (std::getline(text, line)) {
        if (line == "unfinished") continue;
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "line %d %d", &t, &i), 2) << line;
        ASSERT_EQ(line, "line " + std::to_string(t) + " " + std::to_string(i));
        EXPECT_EQ(i, next[t]++) << line;
        ++whole;
    }
    EXPECT_EQ(whole, threads * lines);
    EXPECT_NE(file.str().find("\nunfinished"), std::string::npos);
}
