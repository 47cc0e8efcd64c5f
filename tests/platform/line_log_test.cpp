// line_log_test.cpp - lines written to one stream by several threads at once come out whole.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_log.h"

TEST(LineLockedBuf, LinesFromSeveralThreadsComeOutWholeAndNoneIsLost) {
    std::stringbuf target;
    std::map<std::string, int> seen;
    {
        lineLockedBuf lines(&target);
        std::ostream out(&lines);
        out << std::unitbuf;  // as std::cerr: a flush after each piece must not cut a line
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&out, t] {
                for (int i = 0; i < 300; ++i) out << "screen " << t << " line " << i << std::endl;
            });
        for (std::thread& w : writers) w.join();
        out << "last without an end";
    }
    std::istringstream in(target.str());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) ++seen[line], ++count;
    EXPECT_EQ(count, 4 * 300 + 1);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(seen["screen " + std::to_string(t) + " line " + std::to_string(i)], 1) << t << " " << i;
    EXPECT_EQ(seen["last without an end"], 1) << "the destroying thread's unfinished line";
}
