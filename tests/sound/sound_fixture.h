// sound_fixture.h - an Engine on the null audio device with its sounds loaded from data/, and a capture
// of the diagnostic lines.
#pragma once

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "core/engine.h"
#include "core/sound_slots.h"
#include "platform/audio_device.h"

// The lines written to std::cerr while it lives.
class cerrCapture {
public:
    cerrCapture() : saved(std::cerr.rdbuf(text.rdbuf())) {}
    ~cerrCapture() { std::cerr.rdbuf(saved); }
    std::string str() const { return text.str(); }
    int lines() const {
        int n = 0;
        for (char c : text.str()) n += c == '\n';
        return n;
    }

private:
    std::ostringstream text;
    std::streambuf* saved;
};

class SoundsOnNullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        forceNullAudioDevice(true);
        resetSoundPlays();
        e = std::make_unique<Engine>();
        e->config.volume = 80;
        engine = e.get();
    }
    void TearDown() override {
        engine = nullptr;
        forceNullAudioDevice(false);
    }
    std::unique_ptr<Engine> e;
};
