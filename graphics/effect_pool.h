// effect_pool.h - the fixed pool behind particles, projectiles and marks: items allocated once, a free
// list, and a circular live list closed by a sentinel, newest first. Taking, retiring and reusing never
// allocate.
#pragma once

#include <cstddef>
#include <memory>

// T has `T* next` and `T* prev`; a taken item starts as T().
template <class T>
class effectPool_t {
public:
    effectPool_t() { live.next = live.prev = &live; }
    effectPool_t(const effectPool_t&) = delete;
    effectPool_t& operator=(const effectPool_t&) = delete;

    // count items, all free (in array order), none live.
    void allocate(int count) {
        items = std::make_unique<T[]>(size_t(count));
        live.next = live.prev = &live;
        freeList = nullptr;
        for (int i = count - 1; i >= 0; --i) {
            items[size_t(i)].next = freeList;
            freeList = &items[size_t(i)];
        }
    }
    bool allocated() const { return items != nullptr; }
    bool hasFree() const { return freeList != nullptr; }
    bool empty() const { return live.next == &live; }

    // The head of the free list, linked at the front of the live list; null when none is free.
    T* take() {
        T* item = freeList;
        if (!item) return nullptr;
        freeList = item->next;
        *item = T();
        item->next = live.next;
        item->prev = &live;
        live.next->prev = item;
        live.next = item;
        return item;
    }
    void retire(T* item) {
        item->prev->next = item->next;
        item->next->prev = item->prev;
        item->next = freeList;
        freeList = item;
    }
    T* oldest() { return empty() ? nullptr : live.prev; }
    void clear() {
        while (!empty()) retire(live.next);
    }
    int liveCount() const {
        int n = 0;
        for (const T* item = live.next; item != &live; item = item->next) ++n;
        return n;
    }
    // Newest first; f may retire the item it is given.
    template <class F> void forEachLive(F&& f) {
        for (T* item = live.next; item != &live;) {
            T* next = item->next;
            f(*item);
            item = next;
        }
    }
    template <class F> void forEachLive(F&& f) const {
        for (const T* item = live.next; item != &live; item = item->next) f(*item);
    }

private:
    std::unique_ptr<T[]> items;
    T live;  // sentinel
    T* freeList = nullptr;
};
