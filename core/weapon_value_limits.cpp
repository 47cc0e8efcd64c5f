// weapon_value_limits.cpp - range checks of weapon records, and putting back the values that fail them.
#include "core/weapon_value_limits.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <string_view>

namespace {

// Checks weapon records against tables of ranges and replaces failing values with those of a
// fallback record. One entry point stops at the first failure and returns the field's name; the
// other goes through the same checks, repairs the record in place and logs most replacements. Both
// walk the same tables, so a new numeric field needs one row to be covered by both. The fall-off
// test comes after the range checks, because it relies on both distances being in range.
constexpr int SOUND_SLOT_COUNT = 100;

// A row names a field through a member pointer, so one loop can read, log and overwrite it in any
// record. Both bounds are inclusive.
struct floatLimit_t {
    const char* name;
    float arme_t::*field;
    float lo, hi;
};

// The lower bounds above 0 are there because the code divides by these values.
constexpr floatLimit_t floatLimits[] = {
    {"temps_recharge", &arme_t::temps_recharge, 0.01f, 1000},
    {"deviance_h", &arme_t::deviance_h, -1000, 1000},
    {"deviance_v", &arme_t::deviance_v, -1000, 1000},
    {"decalage_h", &arme_t::decalage_h, -1000, 1000},
    {"decalage_v", &arme_t::decalage_v, -1000, 1000},
    {"degats_max", &arme_t::degats_max, 0, 100000},
    {"degats_min", &arme_t::degats_min, 0, 100000},
    {"dist_deb_att", &arme_t::dist_deb_att, 0, 100000},
    {"dist_fin_att", &arme_t::dist_fin_att, 0, 100000},
    {"vitesse", &arme_t::vitesse, 0.01f, 1000},
    {"cadence", &arme_t::cadence, 0.01f, 1000},
};

struct intLimit_t {
    const char* name;
    int arme_t::*field;
    int lo, hi;
};

constexpr intLimit_t intLimits[] = {
    {"zoom", &arme_t::zoom, 0, 1000},
    {"tirs", &arme_t::tirs, 0, 1000},
    {"balles_par_tir", &arme_t::balles_par_tir, 0, 100},
    {"soundSlot", &arme_t::soundSlot, 0, SOUND_SLOT_COUNT - 1},
};

bool usable(const floatLimit_t& l, const arme_t& r)
{
    float v = r.*l.field;
    // NaN and the infinities are refused here, before other code converts these floats to int.
    return std::isfinite(v) && v >= l.lo && v <= l.hi;
}

bool usable(const intLimit_t& l, const arme_t& r)
{
    int v = r.*l.field;
    // A zoom of 1 is refused although it lies inside the table's range; 0 and 2 pass.
    if (l.field == &arme_t::zoom && v == 1) return false;
    return v >= l.lo && v <= l.hi;
}

// Both distances are usable one by one here; the fall-off divides by their difference.
bool falloffUsable(const arme_t& r)
{
    // Compares whole numbers, the form in which copyWeaponRecordIntoModels stores them: 10.2 and
    // 10.9 both become 10, and the pair is refused. The casts need finite values of int size, so
    // the range checks come first.
    return static_cast<int>(r.dist_fin_att) > static_cast<int>(r.dist_deb_att);
}

template <std::size_t N>
bool textUsable(const char (&text)[N], bool isFileStem)
{
    // The search is bounded by the array size, so text without a terminator is refused instead of
    // being read past its end.
    const void* end = std::memchr(text, '\0', N);
    if (!end) return false;
    std::size_t length = static_cast<const char*>(end) - text;
    if (length > static_cast<std::size_t>(WEAPON_TEXT_MAX)) return false;
    return !isFileStem || (!std::memchr(text, '/', length) && !std::memchr(text, '\\', length));
}

// Call it before overwriting the field, while the refused value is still there to print. Value and
// kept share one type, so callers wrap texts in string_view.
template <class T>
void note(std::ostream* log, int index, const arme_t& r, const char* field, const T& value, const T& kept)
{
    if (!log) return;
    // A name that fails the check may lack a terminator and cannot be streamed, so "?" stands in
    // for it.
    const char* name = textUsable(r.nom, false) ? r.nom : "?";
    *log << "weapons document: weapon " << index << " (" << name << "): " << field << " " << value
         << " cannot be used, kept " << kept << "\n";
}

}  // namespace

// Returns the first failing field in table order, or null when the record passes. A bad pair of
// distances is reported as dist_fin_att.
const char* unusableWeaponValue(const arme_t& r)
{
    for (const floatLimit_t& l : floatLimits)
        if (!usable(l, r)) return l.name;
    for (const intLimit_t& l : intLimits)
        if (!usable(l, r)) return l.name;
    if (!falloffUsable(r)) return "dist_fin_att";
    if (!textUsable(r.nom, true)) return "nom";
    if (!textUsable(r.animation, false)) return "animation";
    if (!std::memchr(r.md5, '\0', sizeof r.md5)) return "md5";
    return nullptr;
}

// The fallback's values are copied without being checked, so it must itself be a usable record.
void keepUsableWeaponValues(arme_t& r, const arme_t& fallback, int index, std::ostream* log)
{
    // The texts first, so that the lines below name the weapon.
    if (!textUsable(r.nom, true)) {
        // Passes the fallback as the record to name, since r's own name has just failed.
        note(log, index, fallback, "nom", std::string_view("(bad name)"), std::string_view(fallback.nom));
        std::memcpy(r.nom, fallback.nom, sizeof r.nom);
    }
    if (!textUsable(r.animation, false)) {
        note(log, index, r, "animation", std::string_view("(too long)"), std::string_view(fallback.animation));
        std::memcpy(r.animation, fallback.animation, sizeof r.animation);
    }
    // This replacement writes no log line.
    if (!std::memchr(r.md5, '\0', sizeof r.md5)) std::memcpy(r.md5, fallback.md5, sizeof r.md5);
    for (const floatLimit_t& l : floatLimits) {
        if (usable(l, r)) continue;
        note(log, index, r, l.name, r.*l.field, fallback.*l.field);
        r.*l.field = fallback.*l.field;
    }
    for (const intLimit_t& l : intLimits) {
        if (usable(l, r)) continue;
        note(log, index, r, l.name, r.*l.field, fallback.*l.field);
        r.*l.field = fallback.*l.field;
    }
    // Single repairs can leave a mixed pair. With a start of 500, an infinite end and a fallback
    // of 100 to 300, the end becomes 300, below the start; both are then taken from the fallback,
    // giving 100 to 300.
    if (!falloffUsable(r)) {
        note(log, index, r, "dist_deb_att (fall-off end not beyond it)", r.dist_deb_att, fallback.dist_deb_att);
        note(log, index, r, "dist_fin_att (not beyond the start)", r.dist_fin_att, fallback.dist_fin_att);
        r.dist_deb_att = fallback.dist_deb_att;
        r.dist_fin_att = fallback.dist_fin_att;
    }
}
