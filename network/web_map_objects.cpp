// web_map_objects.cpp - the vehicles the web service keeps for a map, placed as parked vehicles.
#include "core/engine_seams.h"
#include "network/web_answers.h"
#include "network/web_query.h"
#include "network/xml_layer.h"

// Asks the web service for the objects of one map and appends a vehicle for each to the caller's
// list. The answer is first copied into a local vector, and vehicles are placed only after
// requestAndRead has released busy.
int xml_layer_t::get_objet(const char* mapName, std::vector<CPhysEnv*>* vehicles, account_t* account) {
    keyValueText_t kv = credentialsOf(account);
    kv.add("LAMAP", mapName);
    std::vector<mapObject_t> objects;
    bool noRoot = false;
    requestAndRead(buildUrl(kv.text(), "get_objet"), [&](const domElement_t& root) {
        if (root.isNull()) noRoot = true;
        else readMapObjectsAnswer(root, objects);
    });
    if (noRoot) accessErrorBox();
    if (!vehicles) return 0;
    for (const mapObject_t& o : objects) {
        // The limit includes vehicles already in the list: with 30 present, at most 2 are added.
        if (vehicles->size() >= size_t(MAP_OBJECT_MAX)) break;
        CPhysEnv* v = placeVehicle ? placeVehicle(o.position, o.forward, o.up)
                                   : placeParkedVehicle(o.position, o.forward, o.up);
        if (v) vehicles->push_back(v);
    }
    return 0;
}
