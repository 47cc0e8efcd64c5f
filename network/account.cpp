// account.cpp - account_t: defaults, copies, grade updates and the login's hand-over.
#include "network/account.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {
// The welcome banner until a login replaces it: 56 asterisks each side.
const std::string DEFAULT_BANNER = std::string(56, '*') + "dEBUGMODE" + std::string(56, '*');

// Every plain field, in declaration order; the atomics and the lock are handled apart.
void copyPlain(account_t& to, const account_t& from) {
    // The caller holds from's lock, and to's as well if other threads can already reach it. A
    // field added to account_t has to be added here too, or copies will silently lose it.
    to.id = from.id;
    to.score = from.score;
    std::memcpy(to.name, from.name, sizeof to.name);
    std::memcpy(to.trackName, from.trackName, sizeof to.trackName);
    to.trackId = from.trackId;
    to.outfit = from.outfit;
    std::memcpy(to.email, from.email, sizeof to.email);
    std::memcpy(to.password, from.password, sizeof to.password);
    std::memcpy(to.msg1, from.msg1, sizeof to.msg1);
    std::memcpy(to.msg2, from.msg2, sizeof to.msg2);
    std::memcpy(to.msg3, from.msg3, sizeof to.msg3);
    std::memcpy(to.msg4, from.msg4, sizeof to.msg4);
    std::memcpy(to.banner, from.banner, sizeof to.banner);
    std::memcpy(to.panel, from.panel, sizeof to.panel);
    std::memcpy(to.stats, from.stats, sizeof to.stats);
    to.camp = from.camp;
    to.isOp = from.isOp;
    to.valide = from.valide;
    to.outfits = from.outfits;
    to.specialOutfit = from.specialOutfit;
    // std::atomic has no copy assignment, so each value is loaded and then stored.
    to.weaponLevel = from.weaponLevel.load();
    to.level = from.level.load();
    to.gradeId = from.gradeId.load();
    std::memcpy(to.gradeName, from.gradeName, sizeof to.gradeName);
    to.gradeChanged = from.gradeChanged.load();
    to.gradeRose = from.gradeRose.load();
    to.gradeUpdated = from.gradeUpdated.load();
}
}  // namespace

// The banner is 56 + 9 + 56 = 121 characters, well within the field's 600.
account_t::account_t() { copyField(banner, DEFAULT_BANNER); }

account_t::account_t(const account_t& other) {
    // Only the source is locked: no other thread can know the record under construction, which
    // gets a fresh lock of its own.
    std::lock_guard<criticalSection_t> hold(other.lock);
    copyPlain(*this, other);
}

account_t& account_t::operator=(const account_t& other) {
    // Must come before the locking, which would otherwise take the same lock twice.
    if (this == &other) return *this;
    // scoped_lock acquires the pair without deadlock, even if another thread assigns the same two
    // records the other way round.
    std::scoped_lock hold(lock, other.lock);
    copyPlain(*this, other);
    return *this;
}

void account_t::setGrade(const char* newName, int newId, int newLevel, int newWeaponLevel) {
    int previous;
    {
        std::lock_guard<criticalSection_t> hold(lock);
        // Read before gradeId is overwritten, because the flags below depend on the comparison.
        // Going from 7 to 8 raises all three flags, from 8 to 7 only updated and changed, and from
        // 7 to 7 only updated. None is cleared here.
        previous = gradeId.load();
        level = newLevel;
        weaponLevel = newWeaponLevel;
        gradeId = newId;
        copyField(gradeName, newName);
    }
    // The values are stored before the flags the frame reads.
    gradeUpdated.store(1, std::memory_order_release);
    if (newId != previous) {
        gradeChanged.store(1, std::memory_order_release);
        if (newId > previous) gradeRose.store(1, std::memory_order_release);
    }
}

std::string account_t::gradeNameCopy() const {
    // The returned string is built before the lock is released, so the caller never sees a
    // half-written name.
    std::lock_guard<criticalSection_t> hold(lock);
    return gradeName;
}

// Leaves id, email, password, camp, specialOutfit and the three grade flags as they were. filled
// must be a different record, since there is no self-check like the one in operator= before both
// locks are taken.
void account_t::publishLogin(const account_t& filled) {
    std::scoped_lock hold(lock, filled.lock);
    copyField(name, filled.name);
    copyField(trackName, filled.trackName);
    trackId = filled.trackId;
    outfit = filled.outfit;
    score = filled.score;
    copyField(msg1, filled.msg1);
    copyField(msg2, filled.msg2);
    copyField(msg3, filled.msg3);
    copyField(msg4, filled.msg4);
    copyField(banner, filled.banner);
    copyField(panel, filled.panel);
    copyField(stats, filled.stats);
    isOp = filled.isOp;
    valide = filled.valide;
    outfits = filled.outfits;
    weaponLevel = filled.weaponLevel.load();
    level = filled.level.load();
    gradeId = filled.gradeId.load();
    copyField(gradeName, filled.gradeName);
}
