// music.cpp - short looping music tracks, synthesised and encoded as MP3 with libmp3lame.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "tools/make_data/makers.h"

namespace {

// Composes a mono track from nothing but its name and encodes it in memory as MP3. composeTrack
// hashes the name for its musical choices and its noise seed, mixes the notes and drum hits into
// one float buffer, and scales that to 16-bit samples. makeMusicTrack passes the samples through
// LAME and returns the encoded bytes. The same name gives the same composition.
constexpr float PI = 3.14159265f;
constexpr int MUSIC_RATE = 22050;

// Equal temperament: 0 gives 440 Hz, 12 gives 880 Hz and -12 gives 220 Hz.
float noteHz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// Eight bars of bass, arpeggio and drums; the track name picks tempo, key and chord order.
std::vector<int16_t> composeTrack(const std::string& track) {
    // Separate parts of the hash drive the choices: a tempo of 110 to 139, a key 12 to 6 semitones
    // below A4, and one of two chord rows.
    const uint32_t h = nameHash(track);
    const float bpm = 110 + h % 30;
    const int key = -12 + static_cast<int>((h >> 8) % 7);
    static const int progressions[2][4] = {{0, -4, 3, -2}, {0, 5, -3, -5}};
    const int* chords = progressions[(h >> 16) % 2];
    const float beat = 60.0f / bpm;
    const int bars = 8;
    // At 120 beats a minute a beat lasts 0.5 s, so 32 beats take 16 s, or 352800 samples.
    const size_t total = static_cast<size_t>(bars * 4 * beat * MUSIC_RATE);
    std::vector<float> mixBuf(total, 0.0f);
    toolRandom_t rnd(h);
    auto addNote = [&](float at, float dur, float hz, float gain, bool square) {
        size_t a = static_cast<size_t>(at * MUSIC_RATE), n = static_cast<size_t>(dur * MUSIC_RATE);
        float phase = 0;
        // The second test cuts off a note that would run past the end of the buffer.
        for (size_t i = 0; i < n && a + i < total; ++i) {
            phase += 2 * PI * hz / MUSIC_RATE;
            float v = square ? (std::sin(phase) > 0 ? 0.5f : -0.5f) : std::sin(phase);
            float u = i / float(n);
            // The 200-sample rise (about 9 ms) and the linear fall towards zero keep notes from
            // clicking at their ends.
            mixBuf[a + i] += v * gain * std::min(1.0f, i / 200.0f) * (1 - u);
        }
    };
    auto addNoise = [&](float at, float dur, float gain, float cut) {
        size_t a = static_cast<size_t>(at * MUSIC_RATE), n = static_cast<size_t>(dur * MUSIC_RATE);
        float y = 0;
        for (size_t i = 0; i < n && a + i < total; ++i) {
            // One-pole low-pass: a small cut follows the noise slowly and sounds dull, while one
            // near 1 lets most of it through.
            y += cut * ((rnd.unit() * 2 - 1) - y);
            mixBuf[a + i] += y * gain * std::exp(-6.0f * i / n);
        }
    };
    for (int bar = 0; bar < bars; ++bar) {
        int root = key + chords[bar % 4];
        float t0 = bar * 4 * beat;
        for (int b = 0; b < 4; ++b) {
            addNote(t0 + b * beat, beat * 0.9f, noteHz(root - 12), 0.5f, false);  // bass
            addNoise(t0 + b * beat, 0.12f, b % 2 ? 0.5f : 0.8f, b % 2 ? 0.6f : 0.08f);  // kick / snare
            addNoise(t0 + (b + 0.5f) * beat, 0.04f, 0.2f, 0.9f);                          // hat
        }
        static const int arp[8] = {0, 4, 7, 12, 7, 4, 0, 7};
        for (int k = 0; k < 8; ++k)
            addNote(t0 + k * beat / 2, beat / 2, noteHz(root + 12 + arp[k]), 0.18f, true);
        if (bar >= 4) {  // a lead line in the second half
            addNote(t0, beat * 2, noteHz(root + 19), 0.15f, false);
            addNote(t0 + 2 * beat, beat * 2, noteHz(root + 24), 0.15f, false);
        }
    }
    float peak = 0;
    for (float v : mixBuf) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> out(total);
    // Overlapping voices can add up beyond 1, so the loudest sample is scaled to 0.8 of full
    // range, about 26214.
    for (size_t i = 0; i < total; ++i) out[i] = static_cast<int16_t>(std::lround(mixBuf[i] / peak * 0.8f * 32767));
    return out;
}

}  // namespace

std::string makeMusicTrack(const std::string& track) {
    std::vector<int16_t> pcm = composeTrack(track);
    // lame_close is the deleter, so the encoder is released on the throwing paths too.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    if (!gf) throw std::runtime_error("lame_init failed");
    lame_set_num_channels(gf.get(), 1);
    lame_set_in_samplerate(gf.get(), MUSIC_RATE);
    lame_set_out_samplerate(gf.get(), MUSIC_RATE);
    lame_set_mode(gf.get(), MONO);
    lame_set_brate(gf.get(), 64);
    lame_set_quality(gf.get(), 5);
    // The tag's frame would have to be filled in at the start of the stream after encoding; this
    // stream is only appended to.
    lame_set_bWriteVbrTag(gf.get(), 0);
    if (lame_init_params(gf.get()) < 0) throw std::runtime_error("lame_init_params failed");
    std::string out;
    // LAME's worst-case size for one call: 352800 samples need 448200 bytes.
    std::vector<unsigned char> buf(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(gf.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()), buf.data(),
                               static_cast<int>(buf.size()));
    if (n < 0) throw std::runtime_error("lame_encode_buffer failed");
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
    // Flushing fetches the frames still held in the encoder. It reuses buf, so the first part must
    // already be in out.
    n = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    if (n < 0) throw std::runtime_error("lame_encode_flush failed");
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
    return out;
}
