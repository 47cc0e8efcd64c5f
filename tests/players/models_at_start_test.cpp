// models_at_start_test.cpp - the models and weapon toggles loaded at start, under a GL context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/data_files.h"
#include "core/engine.h"
#include "core/outfits.h"
#include "core/weapons_table.h"
#include "gl_test_context.h"
#include "graphics/font.h"
#include "graphics/option_bouton.h"
#include "map/gl_state.h"

// Loads the start-up models and weapon toggles into a fresh engine under a real GL context, then
// checks them against the outfit table and fixed menu positions. The context is declared first, so
// it is destroyed last, after the font and the engine.
TEST(ModelsAtStart, OutfitsWeaponsFlagsAndToggles) {
    glTestContext gl;
    if (!gl.ok()) GTEST_SKIP() << "no GL context: " << gl.error();
    applyFixedGlState();
    auto e = std::make_unique<Engine>();
    std::unique_ptr<font_t> labels = std::make_unique<font_t>(dataPath(DATA_FONT_A).c_str());
    // Set before loading, because the toggles' buttons and labels take this font pointer.
    e->fonts[0] = labels.get();
    e->loadModelsAndWeapons();
    for (int o = 0; o < OUTFIT_COUNT; ++o) {
        EXPECT_TRUE(e->outfitModels[o].loaded()) << outfitEntry(o).file;
        EXPECT_EQ(e->outfitModels[o].useHandMatrix, 0) << o;
        EXPECT_EQ(e->outfitModels[o].spineTwist, outfitEntry(o).spineTwist) << o;
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(e->flagModels[i].loaded()) << i;
    // Each weapon fills two slots WEAPON_COUNT apart under one name: i, and WEAPON_COUNT + i for
    // the first-person model.
    for (int i = 0; i < WEAPON_COUNT; ++i) {
        EXPECT_TRUE(e->weaponModels[i].loaded()) << i;
        EXPECT_TRUE(e->weaponModels[WEAPON_COUNT + i].loaded()) << i;
        EXPECT_STREQ(e->weaponModels[i].weaponName, e->weaponModels[WEAPON_COUNT + i].weaponName);
        EXPECT_EQ(e->weaponModels[WEAPON_COUNT + i].firstPerson, 1);
    }
    EXPECT_STREQ(e->weaponModels[13].weaponName, "M16-A4");
    ASSERT_EQ(e->weaponToggles.size(), size_t(WEAPON_COUNT));
    const option_bouton& m16 = *e->weaponToggles[13];
    EXPECT_EQ(m16.checkedButton.x, 310);
    EXPECT_EQ(m16.checkedButton.y, 870);
    EXPECT_EQ(m16.uncheckedButton.x, 310);
    // The label sits 45 to the right of its button (310 + 45) and its y is 15 less (870 - 15).
    EXPECT_EQ(m16.labelPanel.x, 355);
    EXPECT_EQ(m16.labelPanel.y, 855);
    EXPECT_EQ(m16.labelPanel.sizeBase, 400);
    EXPECT_STREQ(m16.labelPanel.text, "M16-A4");
    EXPECT_EQ(m16.labelPanel.font, labels.get());
    EXPECT_EQ(m16.checkedButton.font, labels.get());
    EXPECT_EQ(e->weaponToggles[27]->checkedButton.x, 610);
    EXPECT_EQ(e->weaponToggles[27]->checkedButton.y, 950);

    // Loading again (a second init) replaces the toggles instead of piling them up.
    e->loadModelsAndWeapons();
    // Appending instead of replacing would give 2 * WEAPON_COUNT here.
    EXPECT_EQ(e->weaponToggles.size(), size_t(WEAPON_COUNT));
    // The vector holds raw pointers, so deleting the toggles must be followed by the clear.
    for (option_bouton* t : e->weaponToggles) delete t;
    e->weaponToggles.clear();
    // The font is destroyed before the engine, which would otherwise keep a dangling pointer.
    e->fonts[0] = nullptr;
}
