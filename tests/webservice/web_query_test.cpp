// web_query_test.cpp - the query text, its scrambled form and the request log.
#include <gtest/gtest.h>

#include <fstream>

#include "gl_test_context.h"
#include "network/web_query.h"
#include "network/xml_layer.h"
#include "test_web_service.h"

namespace {
// Checks the text a client sends to the web service in three forms: the plain query, the scrambled
// copy for the URL, and the copy for the log with its password values emptied. Expected bytes are
// fixed by hand for one key, and longer texts make a round trip through the test service's
// unscramble and parseQuery. The last test runs the whole path through buildUrl, which both
// returns the URL and writes the log line.
constexpr uint32_t KEY = 0x3C7A91E5;  // key bytes, first to last: E5 91 7A 3C

// The vectors pin the format: a leading 1, then two hex digits for the XOR of a query byte and a
// key byte. For "a", 61 xor E5 is 84, hence "184".
TEST(Scramble, KnownVectors) {
    const struct {
        std::string query;
        std::string scrambled;
    } cases[] = {
        {"", "1"},
        {"a", "184"},
        {"abcde", "184F3195880"},          // the fifth byte takes the first key byte again
        {"\xe9t\xe9", "10CE593"},          // bytes of 0x80 and above: two digits like any other
        {"\xff\x80", "11A11"},
    };
    for (const auto& c : cases) {
        const std::string s = scrambleQuery(c.query, KEY);
        EXPECT_EQ(s, c.scrambled) << "query of " << c.query.size() << " bytes";
        // The fixed length matters for small results: E9 xor E5 is 0C, and losing its zero would
        // shift all later digits.
        EXPECT_EQ(s.size(), 1 + 2 * c.query.size());
        std::string back;
        ASSERT_TRUE(testWebService_t::unscramble(s, KEY, back));
        EXPECT_EQ(back, c.query);
    }
}

TEST(Scramble, ValuesAreEncodedSoThatTypedSeparatorsAddNoKeys) {
    keyValueText_t kv;
    kv.add("LENOM", "a&LEPASS=x").add("DESC", "r\xe8gles = 100% & plus").add("ARMES", std::string(29, '*'));
    const std::string query = queryText("set_server", kv.text(), 157);
    std::string decoded;
    ASSERT_TRUE(testWebService_t::unscramble(scrambleQuery(query, KEY), KEY, decoded));
    const auto values = testWebService_t::parseQuery(decoded);
    // Sent unencoded, the typed "&LEPASS=x" would parse as a key of its own and make six.
    EXPECT_EQ(values.size(), 5u);  // method, the three keys, LAVERSION
    EXPECT_EQ(values.at("method"), "set_server");
    EXPECT_EQ(values.at("LENOM"), "a&LEPASS=x");
    EXPECT_EQ(values.at("DESC"), "r\xe8gles = 100% & plus");
    EXPECT_EQ(values.at("ARMES"), std::string(29, '*'));
    EXPECT_EQ(values.at("LAVERSION"), "157");
}

TEST(Scramble, LogFormLeavesOnlyThePasswordValuesEmpty) {
    const struct {
        std::string query;
        std::string logged;
    } cases[] = {
        {"method=get_map&LENUM=4&LEPASS=hunter2&LESOFT=2&LAVERSION=157",
         "method=get_map&LENUM=4&LEPASS=&LESOFT=2&LAVERSION=157"},
        {"method=se_faire_tuer&V=4&P=hunter2&T=9&PV=1&PT=2&HS=1&LAVERSION=157",
         "method=se_faire_tuer&V=4&P=&T=9&PV=1&PT=2&HS=1&LAVERSION=157"},
        {"method=set_server&PRIVEE=1&LAVERSION=157", "method=set_server&PRIVEE=1&LAVERSION=157"},
    };
    // PV, PT and PRIVEE start with P but keep their values, so the match must be on the whole key.
    for (const auto& c : cases) EXPECT_EQ(withoutPassword(c.query), c.logged);
}

TEST(Scramble, UrlCarriesThePasswordAndTheLogLineNever) {
    tempDir dir;
    xml_layer_t client;
    client.logPath = dir.file("XML_log.txt");
    client.setHost("127.0.0.1:8080");
    const std::string password = "p\xe2ss&w=rd";
    keyValueText_t kv;
    kv.add("LENUM", 12).add("LEPASS", password).add("LESOFT", 2);
    const std::string url = client.buildUrl(kv.text(), "get_tournois");

    const std::string prefix = "http://127.0.0.1:8080/script/brennavolt/xml_layer.php?crypt=";
    ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
    std::string sent;
    ASSERT_TRUE(testWebService_t::unscramble(url.substr(prefix.size()), KEY, sent));
    EXPECT_EQ(testWebService_t::parseQuery(sent).at("LEPASS"), password);

    std::ifstream log(client.logPath);
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_FALSE(std::getline(log, line)) << "one line per request";
    // The failed second read may have emptied line, so the file is opened afresh to get the logged
    // text back.
    std::ifstream again(client.logPath);
    std::getline(again, line);
    std::string logged;
    ASSERT_TRUE(testWebService_t::unscramble(line, KEY, logged));
    const auto values = testWebService_t::parseQuery(logged);
    EXPECT_EQ(values.at("LEPASS"), "");
    EXPECT_EQ(values.at("LENUM"), "12");
    EXPECT_EQ(values.at("LESOFT"), "2");
    EXPECT_EQ(values.at("method"), "get_tournois");
    // The empty LEPASS above covers the field itself; this looks for the raw password anywhere
    // else in the decoded line.
    EXPECT_EQ(logged.find(password), std::string::npos);
}
}  // namespace
