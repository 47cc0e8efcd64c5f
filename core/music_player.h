// music_player.h - the background music: one MP3 track of "data/mp3" at a time, decoded by libmpg123
// into an audio stream, started again at its end.
//
// The stream's thread decodes; at the end of the track it posts the window's user message and the
// main thread's Cmp3::handleEvents starts the track again. Without an audio device the track is
// opened and checked and nothing plays; tests put a sink of their own in place of the device.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

// One opened MP3 file, decoded to signed 16-bit samples (interleaved channels).
class mp3Decoder_t {
public:
    mp3Decoder_t();
    ~mp3Decoder_t();
    mp3Decoder_t(const mp3Decoder_t&) = delete;
    mp3Decoder_t& operator=(const mp3Decoder_t&) = delete;

    // Opens the file and reads its format; false with a reason for a file that is not MP3.
    bool open(const std::string& path, std::string& why);
    // Up to count samples into out; ended at the end of the track; failed when the data is broken
    // or a whole pass gives no sample.
    size_t read(int16_t* out, size_t count, bool& ended, bool& failed);
    bool rewind();
    unsigned channels() const { return channelCount; }
    unsigned rate() const { return sampleRate; }

private:
    struct handle_t;
    std::unique_ptr<handle_t> h;
    std::mutex lock;
    unsigned channelCount = 0;
    unsigned sampleRate = 0;
    int64_t decodedFrames = 0;    // since the last rewind
};

// Where the decoded music goes: the audio device's stream, or a test's sink.
class musicSink_t {
public:
    // Called once per pass with whether the pass failed, from the sink's own thread.
    using endCall_t = std::function<void(bool failed)>;
    virtual ~musicSink_t() = default;
    virtual void start(mp3Decoder_t& decoder, endCall_t onEnd) = 0;
    virtual void stop() = 0;
};

// A sink that plays nothing: the null audio device.
class silentMusicSink_t final : public musicSink_t {
public:
    void start(mp3Decoder_t&, endCall_t) override {}
    void stop() override {}
};

// Results of Cmp3::play.
enum { MP3_PLAYING = 0, MP3_FAILED = 1, MP3_MISSING = 2 };

class Cmp3 {
public:
    explicit Cmp3(void* filterGraph);
    virtual ~Cmp3();
    Cmp3(const Cmp3&) = delete;
    Cmp3& operator=(const Cmp3&) = delete;

    int init(void* window);
    // Switches to the track: MP3_MISSING (nothing changes) when there is no file of that name,
    // MP3_FAILED (the music stops, a line in cerr.txt) when the name or the file is refused.
    int play(const char* name);
    void stop();
    // The window's user message: a finished track starts again; a broken one stops the music.
    void handleEvents();

    bool playing() const { return decoder != nullptr; }
    const std::string& track() const { return trackName; }
    // Tests: the sink in place of the audio device, and the call that posts the user message.
    void setSink(std::unique_ptr<musicSink_t> s);
    std::function<void()> notify;

private:
    std::unique_ptr<musicSink_t> sink;
    std::unique_ptr<mp3Decoder_t> decoder;
    std::string trackName;
    std::atomic<int> endState{0};  // 0 playing, 1 the track ended, 2 it failed
    void startPass();
};

// "data/mp3/<name>.mp3" opens for reading (a name that would leave data/ never does).
bool mp3FileExists(const char* name);
