// record_reader.h - bounded little-endian reader and fixed-capacity writer of network records.
//
// A read past the end returns 0 (or zero bytes) and sets a sticky `bad` flag, so a short record can
// never be read out of bounds. A caller that does not know the record's length beforehand checks the
// flag once, after the last field; the game messages' decoder checks each kind's fixed size first
// and then reads exactly that many bytes, so the flag never rises there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class recordReader_t {
public:
    recordReader_t(const uint8_t* data, size_t size) : p(data), left(data ? size : 0) {}

    bool bad() const { return failed; }
    size_t remaining() const { return left; }

    void bytes(void* out, size_t n) {
        if (failed || n > left) {
            failed = true;
            if (out && n) std::memset(out, 0, n);
            return;
        }
        if (out && n) std::memcpy(out, p, n);
        p += n;
        left -= n;
    }
    void skip(size_t n) { bytes(nullptr, n); }
    uint8_t u8() { uint8_t b[1]; bytes(b, 1); return b[0]; }
    uint16_t u16() { uint8_t b[2]; bytes(b, 2); return uint16_t(b[0] | b[1] << 8); }
    uint32_t u32() {
        uint8_t b[4];
        bytes(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    int32_t i32() { return int32_t(u32()); }
    float f32() {
        uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

private:
    const uint8_t* p;
    size_t left;
    bool failed = false;
};

// Writes into a caller's buffer of fixed capacity; a write past it sets `bad` and writes nothing.
class recordWriter_t {
public:
    recordWriter_t(uint8_t* buffer, size_t capacity) : b(buffer), cap(capacity) {}

    bool bad() const { return failed; }
    size_t size() const { return used; }

    void bytes(const void* data, size_t n) {
        if (failed || n > cap - used) { failed = true; return; }
        if (n) std::memcpy(b + used, data, n);
        used += n;
    }
    void zeros(size_t n) {
        if (failed || n > cap - used) { failed = true; return; }
        std::memset(b + used, 0, n);
        used += n;
    }
    void u8(uint8_t v) { bytes(&v, 1); }
    void u16(uint16_t v) { uint8_t x[2] = {uint8_t(v), uint8_t(v >> 8)}; bytes(x, 2); }
    void u32(uint32_t v) {
        uint8_t x[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        bytes(x, 4);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }

private:
    uint8_t* b;
    size_t cap;
    size_t used = 0;
    bool failed = false;
};
