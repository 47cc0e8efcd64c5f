// entity_script_test.cpp - the entity tokenizer, pairs, limits, $include files and their error messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/exceptions.h"
#include "gl_test_context.h"
#include "map/bsp_file.h"
#include "map_test_helpers.h"

namespace {

using pairs_t = std::vector<std::pair<std::string, std::string>>;

// The entities of a map whose entity lump is the text, each as its pairs in file order.
std::vector<pairs_t> parse(const std::string& text) {
    // The text is wrapped in a small map, so it takes the same way through the bsp_file_t
    // constructor as the entities of a real map.
    const std::string bytes = minimalBsp(text);
    bsp_file_t bsp(bytesOf(bytes), bytes.size());
    std::vector<pairs_t> out;
    for (const bspEntity_t& e : bsp.entities) {
        out.emplace_back();
        for (const epar_t& p : e.pairs) out.back().push_back({p.key, p.value});
    }
    // The separate counter has to agree with the vector in each test that parses a text.
    EXPECT_EQ(size_t(bsp.num_entities), out.size());
    return out;
}

// Gives the message of the exception that parsing throws, or "accepted" if there is none.
std::string refusal(const std::string& text) {
    try {
        parse(text);
    } catch (const basic_exception& e) {
        return e.what();
    }
    return "accepted";
}

struct parseCase_t {
    const char* name;
    std::string text;
    std::vector<pairs_t> want;
};

TEST(EntityScript, TokensAndPairs) {
    // The longest key and value that still pass; 31 and 512 characters are refused in the next
    // test.
    const std::string key30(30, 'k'), value511(511, 'v');
    // Quotes keep blanks, line breaks and semicolons in a value. Without them a semicolon starts a
    // comment up to the end of the line, which is why the closing brace of that case stands on the
    // next line. Byte 0xE9 acts like a blank: the value ends at "caf" and x begins a new key.
    const parseCase_t cases[] = {
        {"worldspawn with the lump's NUL", std::string("{\n\"classname\" \"worldspawn\"\n}\n", 28) + '\0',
         {{{"classname", "worldspawn"}}}},
        {"blanks after the last brace", "{ a b }\n\n   \t", {{{"a", "b"}}}},
        {"quoted semicolon kept", "{ \"k\" \"a;b\" }", {{{"k", "a;b"}}}},
        {"unquoted semicolon starts a comment", "{ k a;b\n }", {{{"k", "a"}}}},
        {"byte 0xE9 splits an unquoted value", "{ k caf\xE9 x y }", {{{"k", "caf"}, {"x", "y"}}}},
        {"empty quoted value", "{ \"k\" \"\" }", {{{"k", ""}}}},
        {"quoted value spans lines", "{ k \"a\nb\" }", {{{"k", "a\nb"}}}},
        {"comments between entities", "// one\n{ a b }\n# two\n; three\n{ c d }", {{{"a", "b"}}, {{"c", "d"}}}},
        {"slash and quote inside an unquoted token", "{ k a/b\"c }", {{{"k", "a/b\"c"}}}},
        // A token holds at most 511 characters, which bounds values before their own limit does.
        {"30-character key, 511-character value", "{ " + key30 + " \"" + value511 + "\" }", {{{key30, value511}}}},
        {"empty text", "", {}},
    };
    for (const parseCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.want);
    }
}

TEST(EntityScript, RefusalsNameTheirCause) {
    std::string entities1024, entities1025;
    for (int i = 0; i < 1024; ++i) entities1024 += "{ a b }\n";
    entities1025 = entities1024 + "{ a b }";
    // The limit itself has to pass, so that the refusal of 1025 entities below marks the exact
    // boundary.
    EXPECT_EQ(parse(entities1024).size(), 1024u);
    // A value must stand on the same line as its key, and a comment after the key hides it just as
    // a line break does. A key of 511 characters still fits into a token and is refused as a key,
    // while 512 characters already fail in the tokenizer. Messages that name a line end with a
    // line break.
    const std::pair<std::string, std::string> cases[] = {
        {"{ key\nvalue }", "Line 1 is incomplete\n"},
        {"\n\n{ key ; value\n}", "Line 3 is incomplete\n"},
        {"{ a b", "ParseEntity: EOF without closing brace"},
        {"a b }", "ParseEntity: { not found"},
        {"{ " + std::string(31, 'k') + " v }", "ParseEpar: token too long"},
        {"{ k \"" + std::string(1023, 'v') + "\" }", "Token too large on line 1\n"},
        {"{ k \"" + std::string(512, 'v') + "\" }", "Token too large on line 1\n"},
        {"{ " + std::string(511, 'k') + " v }", "ParseEpar: token too long"},
        {"{ key", "Line 1 is incomplete\n"},
        {entities1025, "num_entities == MAX_MAP_ENTITIES"},
    };
    for (const auto& [text, message] : cases) {
        // Cut short because the text with 1025 entities is over 8000 characters long.
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(refusal(text), message);
    }
}

TEST(EntityScript, LaterKeyWinsAndMissingKeyIsEmpty) {
    const std::string bytes = minimalBsp("{ k first k second }");
    bsp_file_t bsp(bytesOf(bytes), bytes.size());
    ASSERT_EQ(bsp.num_entities, 1);
    EXPECT_STREQ(getEntityValue(bsp.entities[0], "k"), "second");
    // Keys are case-sensitive, and an unknown key gives an empty string, not a null pointer, which
    // EXPECT_STREQ would tell apart.
    EXPECT_STREQ(getEntityValue(bsp.entities[0], "K"), "");
    EXPECT_STREQ(getEntityValue(bsp.entities[0], "missing"), "");
}

// Include files live under data/map: the tests make a folder of their own there.
class EntityInclude : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = "data/map/test_include_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
    }
    // Runs even when an assertion ends the test early, so the folder does not stay among the maps.
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Returns the path in the form that an $include line needs, relative to the working directory.
    std::string write(const std::string& name, const std::string& text) {
        writeBytes(dir + "/" + name, text);
        return dir + "/" + name;
    }
    std::string dir;
};

TEST_F(EntityInclude, NestedFilesAreReadInPlace) {
    // Six nested levels work: the entity text is record 1, the includes records 2 to 7.
    std::string next = write("inc6.txt", "{ depth six }");
    // Built from the inside out: each file includes the one written before it and then adds its
    // own entity, so inc1.txt ends up outermost.
    for (int level = 5; level >= 1; --level)
        next = write("inc" + std::to_string(level) + ".txt", "$include " + next + "\n{ depth " + std::to_string(level) + " }");
    const auto entities = parse("{ a b }\n$include " + next + "\n{ c d }");
    // One entity before the include, six from the files and one after it. Since each file has its
    // $include ahead of its own entity, the deepest one comes first, at index 1.
    ASSERT_EQ(entities.size(), 8u);
    EXPECT_EQ(entities[1], (pairs_t{{"depth", "six"}}));
    EXPECT_EQ(entities[7], (pairs_t{{"c", "d"}}));
    // A seventh level does not.
    const std::string seventh = write("inc0.txt", "$include " + next + "\n");
    EXPECT_EQ(refusal("$include " + seventh), "script file exceeded MAX_INCLUDES");
}

TEST_F(EntityInclude, PathsOutsideTheMapFolderAreRefused) {
    const std::string inside = write("ok.txt", "{ a b }");
    // A file inside the folder loads, so the refusals below come from the paths and not from
    // $include itself.
    EXPECT_EQ(parse("$include " + inside).size(), 1u);
    // An absolute path, a step upwards, another data folder, backslashes and a drive letter; the
    // last path is inside the map folder but names no file, and gets the same kind of message.
    const std::string cases[] = {"/etc/passwd", "data/map/../config.ini", "data/img/x.txt", "..\\..\\etc\\passwd",
                                 "C:/x.txt", dir + "/missing.txt"};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const std::string message = refusal("$include " + path);
        // rfind with position 0 tests only the beginning of the message; the reason after the
        // colon is left open.
        EXPECT_EQ(message.rfind("Error opening " + path + ": ", 0), 0u) << message;
    }
    // The path has to follow on the same line, as a value has to follow its key.
    EXPECT_EQ(refusal("$include\n" + inside), "Line 1 is incomplete\n");
}

}  // namespace
