// weapons_document_test.cpp - reading weapons documents: values, missing and bad numbers, structure, malformed texts.
#include "core/exceptions.h"
#include "core/weapon_value_limits.h"
#include "core/weapons_document.h"
#include "core/weapons_table.h"
#include "weapons/weapon_fields.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The G36-552's element (weapon 16): compiled-in zoom 4, tirs 25, cadence 6, fall-off 1 to 50.
const std::vector<std::pair<std::string, std::string>> g36Properties = {
    {"temps_recharge", "3"}, {"deviance_h", "1.0"}, {"dist_deb_att", "3"}, {"vitesse", "5"}, {"zoom", "5"},
    {"decalage_h", "0"}, {"cadence", "6.7"}, {"decalage_v", "0.4"}, {"tirs", "25"}, {"balles_par_tir", "1"},
    {"degats_max", "20"}, {"degats_min", "5"}, {"dist_fin_att", "50"}, {"deviance_v", "1.0"},
};
// Elements fill records by position, so this is both the record to look at and the number of
// elements that must stand before it.
constexpr int G36 = 16;

// A document whose weapon 16 has the G36's properties with one attribute changed
// (text null: the attribute left out); weapons 0 to 15 are filled by empty elements.
std::string documentWithG36Property(const std::string& attribute, const char* text)
{
    // The value goes between the quotes without escaping, so a test text must not hold a quote, an
    // ampersand or a less-than sign.
    std::string props;
    for (const auto& [name, value] : g36Properties) {
        if (name == attribute && !text) continue;
        props += " " + name + "=\"" + (name == attribute ? std::string(text) : value) + "\"";
    }
    std::string doc = "<!DOCTYPE Armes><armes_bv>";
    // Sixteen empty elements take records 0 to 15, which puts the next one at record 16.
    for (int i = 0; i < G36; ++i) doc += "<arme/>";
    doc += "<arme lvl=\"1\" cat=\"sniper_rifle\"><nom>G36-552</nom><animation>_rifle</animation>"
           "<proprietes" + props + "/><automatique/></arme></armes_bv>";
    return doc;
}

// Compiled-in records, then the weapons text over them.
struct parsed_t {
    arme_t records[WEAPON_COUNT];
    std::string log;
};

// The records are refilled and the log replaced on each call, so one parsed_t can be used for
// several documents. If the parser throws, p.log keeps its former text.
void parse(parsed_t& p, const std::string& doc)
{
    // Has to come before parsing: records the document does not reach, and values it cannot
    // supply, are expected to show the compiled-in ones.
    fillWeaponRecords(p.records);
    std::ostringstream log;
    parseWeaponsDocument(p.records, doc, &log);
    p.log = log.str();
}

std::string builtInDocument()
{
    return std::string(weaponsDocumentText());
}

// The text of the i-th <arme> element of the built-in document.
std::string builtInElement(int i)
{
    std::string doc = builtInDocument();
    std::size_t at = 0;
    // The space after the tag name keeps the root <armes_bv> and empty <arme/> elements from
    // matching. Starting at + 1 steps past the previous match, so i = 1 stops at the second
    // element. The document must have more than i such elements.
    for (int k = 0; k <= i; ++k) at = doc.find("<arme ", at + 1);
    // 7 is the length of "</arme>", so the closing tag is part of the result.
    return doc.substr(at, doc.find("</arme>", at) + 7 - at);
}

}  // namespace

TEST(WeaponsDocument, PropertyTextsConvertOrKeepTheCompiledInValue)
{
    // The rows tell apart three outcomes. A missing attribute acts as the text "55", or "5" for
    // vitesse. Unreadable text counts as 0: tirs takes no decimal point, so "1.0" gives 0, while
    // zoom "7.9" is cut to 7. A result outside the limits then yields to the compiled-in value:
    // cadence "abc" becomes 0, which is unusable, and ends as 6, whereas deviance_h "abc" may stay
    // 0.
    struct row_t {
        const char* attribute;
        const char* text;  // null: attribute missing
        double expected;
    } rows[] = {
        // as written
        {"cadence", "6.7", 6.7}, {"tirs", " 30 ", 30}, {"zoom", "7.9", 7}, {"deviance_h", "-2.5", -2.5},
        // missing: "55", or "5" for the speed
        {"tirs", nullptr, 55}, {"balles_par_tir", nullptr, 55}, {"zoom", nullptr, 55}, {"vitesse", nullptr, 5},
        {"deviance_h", nullptr, 55}, {"cadence", nullptr, 55}, {"temps_recharge", nullptr, 55},
        {"degats_max", nullptr, 55}, {"dist_fin_att", nullptr, 55},
        // not a number: 0
        {"deviance_h", "abc", 0}, {"decalage_v", "1,5", 0}, {"tirs", "1.0", 0}, {"balles_par_tir", "0x3", 0},
        {"zoom", "abc", 0}, {"tirs", "2147483648", 0}, {"degats_max", "1e39", 0}, {"deviance_v", "", 0},
        // a value the game cannot use: the compiled-in one
        {"cadence", "abc", 6}, {"cadence", "0", 6}, {"temps_recharge", "0", 3}, {"temps_recharge", "-1", 3},
        {"vitesse", "inf", 5}, {"vitesse", "1e39", 5}, {"vitesse", "0", 5}, {"degats_max", "nan", 25},
        {"degats_max", "-5", 25}, {"deviance_v", "1e30", 1}, {"balles_par_tir", "-3", 1},
        {"balles_par_tir", "1000000", 1}, {"tirs", "-1", 25},
        {"zoom", "1", 4}, {"zoom", "1.5", 4}, {"zoom", "-2", 4}, {"zoom", "1e300", 4}, {"zoom", "nan", 4},
        // fall-off end not beyond its start once truncated: both distances compiled-in
        {"dist_deb_att", nullptr, 1}, {"dist_fin_att", "3", 50}, {"dist_fin_att", "3.9", 50},
        {"dist_fin_att", "2", 50},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(std::string(r.attribute) + "=" + (r.text ? r.text : "(missing)"));
        parsed_t p;
        parse(p, documentWithG36Property(r.attribute, r.text));
        // The field is stored with float precision, so 6.7 is matched within a few float steps and
        // not exactly.
        EXPECT_FLOAT_EQ(weaponField(p.records[G36], r.attribute), r.expected);
        // The record as a whole has to be usable, not just the field under test; null means no
        // value was found wanting.
        EXPECT_EQ(unusableWeaponValue(p.records[G36]), nullptr);
    }
}

TEST(WeaponsDocument, FallOffPairIsPutBackTogether)
{
    parsed_t p;
    parse(p, documentWithG36Property("dist_fin_att", "3"));
    // The document's start of 3 would be usable by itself. It goes back to 1 because the end, 3,
    // is not beyond it, and both distances are replaced together.
    EXPECT_EQ(p.records[G36].dist_deb_att, 1);
    EXPECT_EQ(p.records[G36].dist_fin_att, 50);
}

TEST(WeaponsDocument, ReplacedValueIsReportedWithWeaponAndField)
{
    parsed_t p;
    parse(p, documentWithG36Property("cadence", "0"));
    EXPECT_NE(p.log.find("weapon 16 (G36-552): cadence 0 cannot be used, kept 6"), std::string::npos) << p.log;
    // The same weapon with a usable cadence: an empty log shows that only replaced values are
    // reported.
    parse(p, documentWithG36Property("cadence", "7"));
    EXPECT_EQ(p.log, "");
}

TEST(WeaponsDocument, ElementsFillRecordsByPosition)
{
    // Longer than the limit, so the cut shows: 29 characters and a terminator fill an array of 30.
    const std::string longName(40, 'x');
    struct row_t {
        const char* what;
        std::string body;  // the root's content
        std::vector<std::string> names;  // expected names of records 0, 1, ...
    } rows[] = {
        {"comments and text between elements use no index",
         "<!-- first -->text<arme><nom>A</nom></arme>\n  <![CDATA[x]]><arme><nom>B</nom></arme>",
         {"A", "B", "P228"}},
        {"an element of any tag takes an index", "<autre/><arme><nom>B</nom></arme>", {"USP", "B", "P228"}},
        {"lvl and cat are not read", "<arme lvl=\"4\" cat=\"explosif\"><nom>A</nom></arme>", {"A", "Deagle"}},
        {"tags are exact and case-sensitive; unknown ones are passed over",
         "<arme><Nom>X</Nom><couleur>rouge</couleur><nom>A</nom><NOM>Y</NOM></arme>", {"A"}},
        {"a later element of the same tag wins", "<arme><nom>A</nom><nom>B</nom></arme>", {"B"}},
        {"a name longer than a model holds is cut to 29", "<arme><nom>" + longName + "</nom></arme>",
         {std::string(29, 'x')}},
        {"a name with a path separator keeps the compiled-in one", "<arme><nom>../x</nom></arme><arme><nom>a\\b</nom></arme>",
         {"USP", "Deagle"}},
        {"an empty name is taken as it stands", "<arme><nom/></arme>", {""}},
        {"text is kept as Latin-1", "<arme><nom>fusil \xC3\xA0 pompe \xE2\x82\xAC</nom></arme>",
         {"fusil \xE0 pompe ?"}},
        {"nested text is the element's text", "<arme><nom>A<b>B</b></nom></arme>", {"AB"}},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.what);
        parsed_t p;
        parse(p, "<armes_bv>" + r.body + "</armes_bv>");
        // Only as many records as the row names are checked. A name such as "P228" after the
        // document's own elements shows that the next record was left alone, so nothing used up an
        // extra index.
        for (std::size_t i = 0; i < r.names.size(); ++i) EXPECT_EQ(p.records[i].nom, r.names[i]) << i;
        // The last record, which none of these short documents reaches.
        EXPECT_STREQ(p.records[27].nom, "plasma");
    }
    parsed_t p;
    // The capital P makes this an unknown tag, so its tirs="3" is passed over and the compiled-in
    // 12 stays.
    parse(p, "<armes_bv><arme><Proprietes tirs=\"3\"/></arme></armes_bv>");
    EXPECT_EQ(p.records[0].tirs, 12);
}

TEST(WeaponsDocument, SwappingTwoElementsSwapsTheWeapons)
{
    std::string doc = builtInDocument();
    const std::string usp = builtInElement(0), deagle = builtInElement(1);
    // The order matters. After this line the document holds the USP twice, and the next search
    // finds the first copy, at position 0, and turns it into the Deagle. Done the other way round,
    // the search for the Deagle would find the copy just written at position 0 and undo the swap.
    doc.replace(doc.find(deagle), deagle.size(), usp);
    doc.replace(doc.find(usp), usp.size(), deagle);
    parsed_t swapped, normal;
    parse(swapped, doc);
    parse(normal, builtInDocument());
    EXPECT_STREQ(swapped.records[0].nom, "Deagle");
    EXPECT_EQ(swapped.records[0].degats_max, 50);
    EXPECT_STREQ(swapped.records[1].nom, "USP");
    EXPECT_EQ(swapped.records[1].degats_max, 20);
    // The sound slot goes with the position, not with the weapon.
    EXPECT_EQ(swapped.records[0].soundSlot, 68);
    // The other elements kept their places, so their records must match those of the unchanged
    // document.
    for (int i = 2; i < WEAPON_COUNT; ++i) EXPECT_TRUE(sameRecord(swapped.records[i], normal.records[i])) << i;
}

TEST(WeaponsDocument, ElementsPastTheTwentyEighthAreIgnored)
{
    std::string doc = builtInDocument();
    // Placed just before the root's closing tag, so the two new elements come after the built-in
    // ones. The records array has no room for them.
    doc.insert(doc.find("</armes_bv>"), "<arme><nom>extra</nom><proprietes tirs=\"1\"/></arme><arme/>");
    parsed_t extra, normal;
    parse(extra, doc);
    parse(normal, builtInDocument());
    EXPECT_TRUE(sameRecords(extra.records, normal.records));
    EXPECT_EQ(normal.log, "");
}

TEST(WeaponsDocument, RecordsTheDocumentDoesNotReachKeepTheirCompiledInValues)
{
    parsed_t p;
    parse(p, "<armes_bv>" + builtInElement(0) + builtInElement(1) + "</armes_bv>");
    // Shows that the two elements were read; otherwise the loop below would also pass if nothing
    // had been parsed.
    EXPECT_EQ(p.records[0].dist_deb_att, 3);  // from the weapons text
    arme_t compiled[WEAPON_COUNT];
    fillWeaponRecords(compiled);
    for (int i = 2; i < WEAPON_COUNT; ++i) EXPECT_TRUE(sameRecord(p.records[i], compiled[i])) << i;
}

TEST(WeaponsDocument, FlagsComeOnlyFromTheElement)
{
    // A flag counts only as a direct child with the exact tag: inside proprietes or with other
    // capitals it is not seen. Its content does not matter, so <automatique>text</automatique>
    // sets it as well.
    struct row_t {
        const char* body;  // element of weapon 2 (P228, compiled-in droitier)
        bool droitier, automatique, unsil;
    } rows[] = {
        {"<arme><nom>P228</nom></arme>", false, false, false},
        {"<arme><droitier/></arme>", true, false, false},
        {"<arme><automatique>text</automatique><unsil/></arme>", false, true, true},
        {"<arme><proprietes><droitier/></proprietes></arme>", false, false, false},
        {"<arme><Droitier/><UNSIL/></arme>", false, false, false},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.body);
        arme_t records[WEAPON_COUNT];
        fillWeaponRecords(records);
        // With the compiled-in droitier all three flags now start true, so each false expected
        // above means that the element cleared it.
        records[2].unsil = records[2].automatique = true;
        // Two empty elements put the one under test at record 2. No log is passed here, which the
        // parser has to accept.
        parseWeaponsDocument(records, std::string("<armes_bv><arme/><arme/>") + r.body + "</armes_bv>", nullptr);
        EXPECT_EQ(records[2].droitier, r.droitier);
        EXPECT_EQ(records[2].automatique, r.automatique);
        EXPECT_EQ(records[2].unsil, r.unsil);
        // The document ends at record 2, so the flags of record 9 must not be cleared.
        EXPECT_TRUE(records[9].droitier && records[9].automatique);  // MP5, not reached
    }
}

TEST(WeaponsDocument, MalformedOrRootlessTextIsRefusedAndChangesNothing)
{
    // Some of these go wrong late: the one with the control character has a complete <arme> before
    // it, so a parser that wrote records as it read would already have changed the first name.
    const char* texts[] = {
        "",
        "plain text",
        "<!DOCTYPE Armes>",
        "<!-- only a comment -->",
        "<armes_bv>",
        "<armes_bv><arme></armes_bv>",
        "<a></b>",
        "<armes_bv></armes_bv><second/>",
        "<armes_bv><arme><nom>A</nom></arme>\x01</armes_bv>",
        "<armes_bv>&undefined;</armes_bv>",
    };
    std::vector<std::string> all(std::begin(texts), std::end(texts));
    // Well-formed, with 307200 spaces in the root, so its size is the only reason to refuse it.
    all.push_back("<armes_bv>" + std::string(300 * 1024, ' ') + "</armes_bv>");  // past the size limit
    for (const std::string& text : all) {
        SCOPED_TRACE(text.substr(0, 60));
        arme_t records[WEAPON_COUNT], before[WEAPON_COUNT];
        fillWeaponRecords(records);
        // A mark that sets record 0 apart from the compiled-in one. Without it, a parser that
        // reset the records before throwing would look as if it had changed nothing.
        records[0].nom[0] = 'Z';
        std::copy(records, records + WEAPON_COUNT, before);
        EXPECT_THROW(parseWeaponsDocument(records, text, nullptr), basic_exception);
        EXPECT_TRUE(sameRecords(records, before));
    }
}

TEST(WeaponsDocument, BuiltInDocumentReadsWithoutComplaint)
{
    parsed_t p;
    parse(p, builtInDocument());
    // An empty log means that no value in the built-in document had to be replaced by a
    // compiled-in one.
    EXPECT_EQ(p.log, "");
    EXPECT_STREQ(p.records[23].nom, "Silver-AWP");
}
