// music_player_test.cpp - the music player with a test sink that drains the decoder: play, stop, the loop
// at the end of a track, a missing track, a refused name, and files that are not MP3 or are cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/music_player.h"
#include "gl_test_context.h"
#include "sound_fixture.h"

namespace {

// Pulls the whole track out of the decoder when asked, as the device's stream thread would.
class drainingSink_t final : public musicSink_t {
public:
    int starts = 0, stops = 0;
    mp3Decoder_t* decoder = nullptr;
    endCall_t onEnd;
    void start(mp3Decoder_t& d, endCall_t end) override {
        ++starts;
        decoder = &d;
        onEnd = std::move(end);
    }
    void stop() override {
        ++stops;
        decoder = nullptr;
    }
    // The samples of one pass; the end call follows.
    size_t drain(size_t firstSamplesOnly = 0) {
        if (!decoder) return 0;
        std::vector<int16_t> chunk(4096);
        size_t total = 0;
        bool ended = false, failed = false;
        while (!ended) {
            total += decoder->read(chunk.data(), chunk.size(), ended, failed);
            if (firstSamplesOnly && total >= firstSamplesOnly) return total;
        }
        onEnd(failed);
        return total;
    }
};

class MusicPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        forceNullAudioDevice(true);
        player = std::make_unique<Cmp3>(nullptr);
        auto s = std::make_unique<drainingSink_t>();
        sink = s.get();
        player->setSink(std::move(s));
        player->notify = [this] { ++userMessages; };
        ASSERT_EQ(player->init(nullptr), 0);
    }
    void TearDown() override {
        player.reset();
        forceNullAudioDevice(false);
    }
    std::unique_ptr<Cmp3> player;
    drainingSink_t* sink = nullptr;
    int userMessages = 0;
};

TEST_F(MusicPlayer, ATrackLoopsAtItsEnd) {
    ASSERT_EQ(player->play("dula_1"), MP3_PLAYING);
    EXPECT_EQ(sink->starts, 1);
    const size_t first = sink->drain();
    EXPECT_GT(first, 10000u);
    EXPECT_EQ(userMessages, 1) << "the end of the track is posted to the window";
    player->handleEvents();
    EXPECT_EQ(sink->starts, 2) << "started again at once";
    EXPECT_EQ(sink->drain(), first) << "from its beginning";
    EXPECT_TRUE(player->playing());
    EXPECT_EQ(player->track(), "dula_1");
}

TEST_F(MusicPlayer, PlayingATrackAgainRestartsItAndStopSilencesIt) {
    ASSERT_EQ(player->play("dula_2"), MP3_PLAYING);
    const size_t whole = sink->drain();
    ASSERT_EQ(player->play("dula_2"), MP3_PLAYING);
    sink->drain(8192);
    ASSERT_EQ(player->play("dula_2"), MP3_PLAYING);
    EXPECT_EQ(sink->drain(), whole) << "the third play starts from the beginning";
    player->stop();
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(sink->decoder, nullptr);
    player->handleEvents();  // the end posted before the stop changes nothing
    EXPECT_EQ(sink->starts, 3);
}

TEST_F(MusicPlayer, AMissingTrackLeavesTheCurrentOnePlaying) {
    ASSERT_EQ(player->play("dula_1"), MP3_PLAYING);
    const int stopsBefore = sink->stops;
    EXPECT_EQ(player->play("absent_track"), MP3_MISSING);
    EXPECT_EQ(sink->stops, stopsBefore);
    EXPECT_EQ(player->track(), "dula_1");
    EXPECT_NE(sink->decoder, nullptr);
    EXPECT_FALSE(mp3FileExists("absent_track"));
    EXPECT_TRUE(mp3FileExists("dula_1"));
}

TEST_F(MusicPlayer, ANameThatWouldLeaveTheDataTreeIsRefused) {
    for (const char* name : {"../dula_1", "sub/dula_1", "..\\x", "", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        cerrCapture lines;
        EXPECT_EQ(player->play(name), MP3_FAILED);
        EXPECT_EQ(lines.lines(), 1);
        EXPECT_FALSE(mp3FileExists(name));
    }
    EXPECT_EQ(player->play(nullptr), MP3_FAILED);
}

// A data tree of our own in a temporary directory, the working directory while it lives.
class MusicPlayerInOwnTree : public MusicPlayer {
protected:
    void SetUp() override {
        std::ifstream in("data/mp3/dula_1.mp3", std::ios::binary);
        track.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(track.size(), 2000u);
        saved = std::filesystem::current_path();
        std::filesystem::create_directories(dir.file("data/mp3"));
        std::filesystem::current_path(dir.path());
        MusicPlayer::SetUp();
    }
    void TearDown() override {
        MusicPlayer::TearDown();
        std::filesystem::current_path(saved);
    }
    void write(const char* name, const std::string& bytes) {
        ASSERT_TRUE(writeBytes(std::string("data/mp3/") + name + ".mp3", bytes));
    }
    tempDir dir;
    std::string track;
    std::filesystem::path saved;
};

TEST_F(MusicPlayerInOwnTree, AFileThatIsNotMp3IsRefusedAndStopsTheMusic) {
    write("good", track);
    write("text", std::string(4000, 'x'));
    ASSERT_EQ(player->play("good"), MP3_PLAYING);
    cerrCapture lines;
    EXPECT_EQ(player->play("text"), MP3_FAILED);
    EXPECT_EQ(lines.lines(), 1);
    EXPECT_FALSE(player->playing());
}

TEST_F(MusicPlayerInOwnTree, ATrackCutShortStopsTheMusicWithALine) {
    write("cut", track.substr(0, 100));
    cerrCapture lines;
    const int result = player->play("cut");
    if (result == MP3_PLAYING) {
        // The header read; the pass gives nothing and its end stops the music.
        sink->drain();
        player->handleEvents();
    } else {
        EXPECT_EQ(result, MP3_FAILED);
    }
    EXPECT_FALSE(player->playing());
    EXPECT_EQ(lines.lines(), 1);
    EXPECT_EQ(sink->starts, result == MP3_PLAYING ? 1 : 0) << "never started again";
}

}  // namespace
