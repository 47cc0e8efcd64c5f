// map_box_test.cpp - the map list box: rows, scrolling limits, the scroll buttons, dragging, selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "graphics/map_box.h"
#include "recorder_fixture.h"

namespace {

// Shaped like the map list record: entries with a name, then the count.
struct fakeMapList_t {
    struct entry_t {
        char name[50];
    } entries[100];
    int count = 0;
};

fakeMapList_t mapsNamed(int n) {
    fakeMapList_t list{};
    for (int i = 0; i < n; ++i) std::snprintf(list.entries[i].name, sizeof list.entries[i].name, "map%02d", i);
    list.count = n;
    return list;
}

class mapBoxTest : public recorderTest {
protected:
    std::unique_ptr<MapBox> boxHolder;  // made once the recorder stands in front of GL
    MapBox* boxPtr = nullptr;
    void SetUp() override {
        recorderTest::SetUp();
        boxHolder = std::make_unique<MapBox>();
        boxPtr = boxHolder.get();
        MapBox& box = *boxPtr;
        box.font = font.get();
        box.layout();
        givePicture(box.upButton, 20, 20);  // units 225..255, 372..402
        givePicture(box.downButton, 20, 20);
    }
    // Press, release, and one frame for the button to go idle (window 1000 x 1000: pixels are units).
    void click(int mx, int my) {
        MapBox& box = *boxPtr;
        box.draw(mx, my, 1000, 1000, true, false, 0.016f);
        box.draw(mx, my, 1000, 1000, false, false, 0.016f);
        box.draw(mx, my, 1000, 1000, false, false, 0.016f);
    }
};

TEST_F(mapBoxTest, layoutAndRowsFromTheList) {
    MapBox& box = *boxPtr;
    EXPECT_EQ(box.x, 25);
    EXPECT_EQ(box.y, 370);
    EXPECT_EQ(box.downButton.y, 744);
    EXPECT_EQ(box.upButton.y, 402);
    const auto list = mapsNamed(3);
    box.setMapList(&list);
    ASSERT_EQ(box.rowButtons.size(), 3u);
    EXPECT_STREQ(box.rowButtons[2]->label, "map02");
    EXPECT_EQ(box.rowButtons[0]->font, font.get());
    box.draw(0, 0, 1000, 1000, false, false, 0);
    EXPECT_EQ(font->size, 24);
    const auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].str, "map00");
    EXPECT_FLOAT_EQ(texts[0].x[0], 35);  // the selected row is moved right by 10
    EXPECT_FLOAT_EQ(texts[1].x[0], 25);
    EXPECT_FLOAT_EQ(texts[1].y[0], 1000 - 400);
    box.draw(0, 0, 800, 600, false, false, 0);
    EXPECT_EQ(font->size, 14);
}

TEST_F(mapBoxTest, scrollLimits) {
    MapBox& box = *boxPtr;
    struct scrollCase_t {
        int maps, downClicks, upClicks, first;
    };
    const scrollCase_t cases[] = {{5, 3, 0, 0}, {40, 30, 0, 27}, {40, 30, 2, 25}, {40, 1, 5, 0}, {14, 4, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maps << " maps");
        const auto list = mapsNamed(c.maps);
        box.setMapList(&list);
        box.setFirstVisible(0);
        for (int i = 0; i < c.downClicks; ++i) click(240, 735);
        for (int i = 0; i < c.upClicks; ++i) click(240, 395);
        EXPECT_EQ(box.firstVisible, c.first);
    }
    box.setFirstVisible(-4);
    EXPECT_EQ(box.firstVisible, 0);
}

TEST_F(mapBoxTest, draggingTheThumbScrolls) {
    MapBox& box = *boxPtr;
    const auto list = mapsNamed(40);
    box.setMapList(&list);
    box.draw(240, 711, 1000, 1000, true, false, 0);  // bottom of the track
    EXPECT_EQ(box.firstVisible, 27);
    rec.calls.clear();
    box.draw(240, 711, 1000, 1000, false, false, 0);
    const auto texts = rec.texts();
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(texts.back().str, "map39");
    box.draw(240, 411, 1000, 1000, true, false, 0);  // top of the track
    EXPECT_EQ(box.firstVisible, 0);
    box.draw(240, 560, 1000, 1000, true, false, 0);  // middle
    EXPECT_EQ(box.firstVisible, int(27 * (560 - 410) / 262.0));
    box.draw(300, 560, 1000, 1000, true, false, 0);  // right of the track: no drag
    EXPECT_EQ(box.firstVisible, int(27 * (560 - 410) / 262.0));
}

TEST_F(mapBoxTest, clickSelectsARowAndAShorterListKeepsTheIndex) {
    MapBox& box = *boxPtr;
    const auto list = mapsNamed(20);
    box.setMapList(&list);
    click(60, 455);  // row 3: units y 430..460 hover band 436..460 with size 24
    EXPECT_EQ(box.selected, 3);
    box.setFirstVisible(5);
    click(60, 395);  // row 5 + 1
    EXPECT_EQ(box.selected, 6);

    const auto shorter = mapsNamed(4);
    box.setMapList(&shorter);
    EXPECT_EQ(box.selected, 6);
    EXPECT_EQ(box.firstVisible, 5);  // kept until the next scroll
    box.setFirstVisible(0);
    rec.calls.clear();
    box.draw(0, 0, 1000, 1000, false, false, 0);
    int red = 0;
    for (const auto& q : rec.quads()) red += q.colour[0] == 1 && q.colour[1] == 0 && q.colour[3] == 1;
    EXPECT_EQ(red, 0);  // no row highlighted
    EXPECT_EQ(rec.texts().size(), 4u);

    auto spoilt = mapsNamed(2);  // a count past the array and a name without its end
    spoilt.count = 1000;
    std::memset(spoilt.entries[1].name, 'x', sizeof spoilt.entries[1].name);
    box.setMapList(&spoilt);
    EXPECT_EQ(box.rowButtons.size(), 100u);
    EXPECT_EQ(std::string(box.rowButtons[1]->label), std::string(50, 'x'));

    box.setMapList(static_cast<const fakeMapList_t*>(nullptr));
    EXPECT_FALSE(box.hasMapList());
    EXPECT_TRUE(box.rowButtons.empty());
}

}  // namespace
