// music_player.cpp - Cmp3 over an mp3Decoder_t (libmpg123) and the audio device's stream.
#include "core/music_player.h"

#include <SFML/Audio.hpp>
#include <mpg123.h>

#include <cstdio>
#include <vector>

#include "core/data_files.h"
#include "core/diagnostics.h"
#include "platform/audio_device.h"
#include "platform/gl_window_sdl.h"

// Plays one MP3 track in a loop, decoding it on the sink's thread while the owner controls it.
// play opens a decoder and hands it to the sink, whose stream pulls samples through read. At the
// end of a pass the callback stores the outcome in endState and calls notify; handleEvents then
// rewinds and starts again, or stops. The decoder must outlive the stream that reads it, so the
// sink is stopped first each time.
struct mp3Decoder_t::handle_t {
    mpg123_handle* mh = nullptr;
    ~handle_t() {
        if (!mh) return;
        mpg123_close(mh);
        mpg123_delete(mh);
    }
};

mp3Decoder_t::mp3Decoder_t() : h(std::make_unique<handle_t>()) {}
// Defined here because the unique_ptr needs the complete handle_t to delete it.
mp3Decoder_t::~mp3Decoder_t() = default;

bool mp3Decoder_t::open(const std::string& path, std::string& why) {
    std::lock_guard<std::mutex> hold(lock);
    int err = MPG123_OK;
    h->mh = mpg123_new(nullptr, &err);
    if (!h->mh) {
        why = mpg123_plain_strerror(err);
        return false;
    }
    mpg123_param(h->mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted formats, then allows only signed 16-bit output at each rate, which is
    // what the int16_t buffer of read requires.
    mpg123_format_none(h->mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(h->mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    long rateFound = 0;
    int channelsFound = 0, encoding = 0;
    if (mpg123_open(h->mh, path.c_str()) != MPG123_OK ||
        mpg123_getformat(h->mh, &rateFound, &channelsFound, &encoding) != MPG123_OK || channelsFound < 1 ||
        channelsFound > 2 || rateFound <= 0) {
        why = "not an MP3 stream";
        return false;
    }
    sampleRate = unsigned(rateFound);
    channelCount = unsigned(channelsFound);
    decodedFrames = 0;
    return true;
}

// Counts samples over all channels: 8192 samples are 16384 bytes, or 4096 stereo frames. A failure
// sets ended as well, so a caller that tests only ended still stops.
size_t mp3Decoder_t::read(int16_t* out, size_t count, bool& ended, bool& failed) {
    std::lock_guard<std::mutex> hold(lock);
    ended = failed = false;
    if (!h->mh || channelCount == 0) {
        ended = failed = true;
        return 0;
    }
    size_t done = 0;
    const int r = mpg123_read(h->mh, reinterpret_cast<unsigned char*>(out), count * sizeof(int16_t), &done);
    const size_t samples = done / sizeof(int16_t);
    decodedFrames += int64_t(samples / channelCount);
    if (r == MPG123_DONE || (r == MPG123_OK && done == 0)) {
        ended = true;
        // A pass that gives nothing is broken (it would start again at once, for ever). Without an
        // encoder's tag the announced length is only an estimate from the file's size: a track cut
        // between two frames cannot be told from a shorter one.
        failed = decodedFrames == 0;
    } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
        // MPG123_NEW_FORMAT is a notice and not an error, so it does not come here. Samples
        // decoded before the error are still returned.
        ended = failed = true;
    }
    return samples;
}

bool mp3Decoder_t::rewind() {
    std::lock_guard<std::mutex> hold(lock);
    // Counted anew for each pass, so a later pass that yields nothing is also recognised as
    // broken.
    decodedFrames = 0;
    return h->mh && mpg123_seek(h->mh, 0, SEEK_SET) >= 0;
}

namespace {
// The audio device's stream: its own thread pulls the decoded samples.
class deviceMusicSink_t final : public musicSink_t {
public:
    ~deviceMusicSink_t() override { stop(); }
    void start(mp3Decoder_t& decoder, endCall_t onEnd) override {
        stop();
        stream = std::make_unique<stream_t>(decoder, std::move(onEnd));
        stream->play();
    }
    void stop() override {
        if (stream) stream->stop();
        stream.reset();
    }

private:
    class stream_t final : public sf::SoundStream {
    public:
        stream_t(mp3Decoder_t& d, endCall_t onEnd) : decoder(d), onEnd(std::move(onEnd)), samples(8192) {
            initialize(d.channels(), d.rate());
        }
        // The stream's thread calls onGetData, so it has to end before the members that function
        // uses are destroyed.
        ~stream_t() override { stop(); }

    private:
        bool onGetData(Chunk& data) override {
            bool ended = false, failed = false;
            const size_t n = decoder.read(samples.data(), samples.size(), ended, failed);
            // The buffer is a member because the stream reads it after this function has returned.
            data.samples = samples.data();
            data.sampleCount = n;
            if (ended) onEnd(failed);
            return !ended;
        }
        // The requested time is ignored: the only move is back to the start.
        void onSeek(sf::Time) override { decoder.rewind(); }
        mp3Decoder_t& decoder;
        endCall_t onEnd;
        std::vector<sf::Int16> samples;
    };
    std::unique_ptr<stream_t> stream;
};

std::string trackPath(const char* name) { return name ? dataPath(DATA_MUSIC, std::string(name)) : std::string(); }
}  // namespace

Cmp3::Cmp3(void*) : notify(postUserMessage) {
    if (audioDevicePresent())
        sink = std::make_unique<deviceMusicSink_t>();
    else
        sink = std::make_unique<silentMusicSink_t>();
}

Cmp3::~Cmp3() { stop(); }

int Cmp3::init(void*) { return 0; }

void Cmp3::setSink(std::unique_ptr<musicSink_t> s) {
    stop();
    sink = std::move(s);
}

// The new file is opened before the old track is touched. A refused or missing name leaves the
// current track playing, while a file that cannot be decoded stops it.
int Cmp3::play(const char* name) {
    const std::string path = trackPath(name);
    if (path.empty()) {
        diagnostic("music: track name refused: \"%s\"\n", name ? name : "");
        return MP3_FAILED;
    }
    if (!mp3FileExists(name)) return MP3_MISSING;  // the current track goes on
    auto next = std::make_unique<mp3Decoder_t>();
    std::string why;
    if (!next->open(path, why)) {
        stop();
        diagnostic("music: \"%s\" not played: %s\n", path.c_str(), why.c_str());
        return MP3_FAILED;
    }
    // Must come before the assignment, which would otherwise destroy the old decoder while the
    // sink's thread still reads it.
    stop();
    decoder = std::move(next);
    trackName = name;
    startPass();
    return MP3_PLAYING;
}

void Cmp3::startPass() {
    // Cleared before the start, since a very short track may report its end at once.
    endState.store(0);
    sink->start(*decoder, [this](bool failed) {
        // Runs on the sink's thread, so it only stores 1 for a normal end or 2 for a failure; the
        // store comes first so that whoever is notified finds it.
        endState.store(failed ? 2 : 1);
        if (notify) notify();
    });
}

void Cmp3::stop() {
    if (sink) sink->stop();
    decoder.reset();
    // Cleared last, because the sink could report an end until it was stopped.
    endState.store(0);
}

void Cmp3::handleEvents() {
    // The exchange takes the report and clears it in one step, so each end is handled once.
    const int state = endState.exchange(0);
    if (state == 0 || !decoder) return;
    if (state == 2) {
        diagnostic("music: \"%s\" stopped: the file is broken or cut short\n", trackName.c_str());
        stop();
        return;
    }
    sink->stop();
    if (!decoder->rewind()) {
        diagnostic("music: \"%s\" stopped: it cannot be started again\n", trackName.c_str());
        stop();
        return;
    }
    startPass();
}

bool mp3FileExists(const char* name) {
    const std::string path = trackPath(name);
    if (path.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}
