// map_box.h - the create-game screen's scrollable list of maps with its scroll buttons and thumb.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bouton.h"

// The base part gives the box's position and the rows' font.
class MapBox : public bouton {
public:
    bouton upButton;    // "suivant.bmp"
    bouton downButton;  // "precedent.bmp"
    int firstVisible = 0;
    int visibleRows = 13;
    int selected = 0;
    std::vector<std::unique_ptr<bouton>> rowButtons;

    MapBox();
    void layout();

    // Any list with count and entries[i].name (the map list record): one text row per entry.
    template <class List>
    void setMapList(const List* list) {
        std::vector<std::string> names;
        if (list) {
            const int count = std::min(list->count, int(std::size(list->entries)));
            for (int i = 0; i < count; ++i) {
                const auto& name = list->entries[i].name;
                names.emplace_back(name, strnlen(name, sizeof name));
            }
        }
        setMapNames(list ? &names : nullptr);
    }
    // Null: no list (nothing listed). The selected index is kept.
    void setMapNames(const std::vector<std::string>* names);
    int mapCount() const { return mapTotal; }
    bool hasMapList() const { return listed; }

    void setFirstVisible(int index);
    void advanceFirstVisible();
    void clearButtons();

    void draw(int mouseX, int mouseY, int width, int height, bool mouseDown, bool drawCaption,
              float frameSeconds) override;

private:
    int mapTotal = 0;
    bool listed = false;
};
