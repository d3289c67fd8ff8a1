// The sound table and the files behind it: every audio source of every
// scene plays a listed clip, every listed file reads, faults in the table or
// a file are one message naming the file and the field, and the volume
// settings come back from the store or fall back to 100 with one line.
#include "GameTestSupport.h"
#include "app/App.h"
#include "app/GameSession.h"
#include "effects/Lightning.h"
#include "platform/audio/ClipTable.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Volumes.h"
#include "platform/audio/WavFile.h"
#include "platform/scene/ResolvePath.h"
#include "platform/services/AudioSource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace bw::test {
namespace {

void writeText(const fs::path& file, const std::string& text)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller reads it. Opening truncates, so a shorter text leaves no tail of a
    // longer one.
    std::ofstream(file) << text;
}

int errorLines()
{
    int n = 0;
    for (const LogLine& line : Log::get().lines()) n += line.level == LogLevel::Error;
    return n;
}

TEST(SoundContent, EverySourceOfEverySceneHasAListedClipWhoseFileReads)
{
    Log::get().setEcho(false);
    ScratchDir saves;
    AppOptions options;
    options.saveDir = saves.path();
    options.memoryMB = 4096;
    options.contentDir = contentDir();
    GameSession session(options);
    const sound::Mixer* mixer = sound::mixerOf(session.world());
    ASSERT_NE(mixer, nullptr);
    const sound::ClipTable& table = mixer->table();
    ASSERT_FALSE(table.clips.empty());
    for (const auto& [name, info] : table.clips) {
        // readWav throws AudioError for a file it cannot read, which ends the test here; the
        // length check adds that a readable file also holds some samples.
        const sound::PcmClip pcm = sound::readWav(contentDir() / "sounds" / info.file);
        EXPECT_GT(pcm.seconds(), 0.0) << name;
    }
    SceneManager& scenes = SceneManager::of(session.world());
    for (const std::string& scene : scenes.buildScenes()) {
        // Each scene is loaded before its sources are looked up, and its emitter paths are
        // resolved further down while it is still the loaded one.
        scenes.loadNow(scene);
        for (const AudioSource* source : session.world().findObjectsOfType<AudioSource>(true)) {
            const std::string where = scene + ": " + source->gameObject().path();
            // Thunder sources get their clip from the flash's list.
            if (const auto* flash = source->gameObject().getComponent<Lightning>()) {
                // An empty list would pass the loop below without a single check, so it is refused
                // first.
                EXPECT_FALSE(flash->Thunder.empty()) << where;
                for (const std::string& clip : flash->Thunder.items()) EXPECT_NE(table.find(clip), nullptr) << where << " " << clip;
                // The source's own clip is not checked, since the flash supplies it from the names
                // just looked up.
                continue;
            }
            EXPECT_FALSE(source->clip.empty()) << where << " has no clip";
            EXPECT_NE(table.find(source->clip), nullptr) << where << " plays '" << source->clip << "', which the table lacks";
        }
        if (const auto it = table.scenes.find(scene); it != table.scenes.end()) {
            for (const sound::Emitter& e : it->second.emitters) {
                EXPECT_FALSE(resolvePath(session.world(), e.object).isNull()) << scene << ": no emitter object " << e.object;
            }
        }
    }
    // This is the check in the other direction: the loop above starts from the build's scenes, so
    // a misspelt scene name in the table would be passed over there.
    for (const auto& [scene, sounds] : table.scenes)
        EXPECT_NE(std::find(scenes.buildScenes().begin(), scenes.buildScenes().end(), scene), scenes.buildScenes().end())
            << "the table names scene " << scene << ", which the build lacks";
}

TEST(SoundTable, EachFaultIsOneMessageNamingTheFileAndTheField)
{
    struct Case {
        const char* json;
        const char* names;
    };
    // Each text has a single fault, and the second string is the part of the message that must
    // point to it. In the last case clip a is listed, so the clip name cannot be what is refused,
    // and emitters[0] shows that list positions count from zero.
    const Case cases[] = {
        {"[", "not JSON"},
        {"{}", "clips: is missing"},
        {R"({"clips": {"a": {"channel": "effects"}}})", "clips.a: needs \"file\""},
        {R"({"clips": {"a": {"file": "a.wav", "channel": "loud"}}})", "clips.a.channel"},
        {R"({"clips": {"a": {"file": "a.wav", "channel": "music", "engine": "turbo"}}})", "clips.a.engine"},
        {R"({"clips": {"a": {"file": "a.wav", "channel": "music", "spatial": 1}}})", "clips.a.spatial"},
        {R"({"clips": {}, "click": "b"})", "click: names clip \"b\""},
        {R"({"clips": {}, "scenes": {"S": {"vehicle": {"stop": "x"}}}})", "scenes.S.vehicle.stop"},
        {R"({"clips": {"a": {"file": "a.wav", "channel": "effects"}},
             "scenes": {"S": {"emitters": [{"object": "O", "clip": "a", "when": "sometimes"}]}}})",
         "scenes.S.emitters[0].when"},
    };
    ScratchDir dir;
    const fs::path file = dir.path() / "clips.json";
    for (const Case& c : cases) {
        writeText(file, c.json);
        try {
            // A return without an exception means the fault was missed, so the next line fails the
            // test; an exception of another type escapes the handler and fails it too.
            sound::ClipTable::load(file);
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const sound::AudioError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        }
    }
}

TEST(WavFile, WrittenFramesReadBackAndABadFileIsNamed)
{
    ScratchDir dir;
    const fs::path file = dir.path() / "mix.wav";
    {
        sound::WavWriter out(file, 48000, 2);
        const std::int16_t frames[] = {1, -1, 32767, -32768, 5, 6};
        // The count is in frames, not samples: 3 frames of 2 channels take the 6 values above,
        // among them both ends of the 16-bit range.
        out.write(frames, 3);
        out.close();
    }
    const sound::PcmClip pcm = sound::readWav(file);
    EXPECT_EQ(pcm.rate, 48000);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.samples, (std::vector<std::int16_t>{1, -1, 32767, -32768, 5, 6}));

    // The two texts with zero bytes are given an explicit length; without it the string would end
    // at the first zero, after five bytes.
    const std::pair<std::string, const char*> bad[] = {
        {"hello", "not a WAV file"},
        {std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x44\xac\0\0\x01\0\x08\0", 36), "not 16-bit PCM"},
        {std::string("RIFF\x04\0\0\0WAVE", 12), "has no format chunk"},
    };
    for (const auto& [bytes, why] : bad) {
        std::ofstream(file, std::ios::binary) << bytes;
        try {
            sound::readWav(file);
            ADD_FAILURE() << why;
        } catch (const sound::AudioError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    // The missing folder has to be reported by the constructor itself, before a frame is written.
    EXPECT_THROW(sound::WavWriter(dir.path() / "no" / "such" / "dir.wav", 48000, 2), sound::AudioError);
}

TEST(AudioOut, AHeadlessRunWritesItsMixFrameForFrameAndAnUnwritableFileIsNamed)
{
    Log::get().setEcho(false);
    ScratchDir dir;
    const fs::path wav = dir.path() / "run.wav";
    const auto run = [&](const fs::path& out) {
        std::ostringstream o, e;
        const int code = runBusway({"--headless", "--frames", "120", "--save-dir", (dir.path() / "save").string(),
                                    "--audio-out", out.string()},
                                   LaunchDefaults{dir.path() / "save", 4096, contentDir()}, o, e);
        return std::pair{code, e.str()};
    };
    EXPECT_EQ(run(wav).first, 0);
    const sound::PcmClip pcm = sound::readWav(wav);
    EXPECT_EQ(pcm.rate, sound::SoundOutput::kLoopbackRate);
    EXPECT_EQ(pcm.channels, 2);
    // At 60 frames a second, 120 frames last 2 seconds, so two channels give 2 * 120 * rate / 60 =
    // 4 * rate samples; a frame lost or added at either end would show.
    EXPECT_EQ(pcm.samples.size(), 2u * 120 * sound::SoundOutput::kLoopbackRate / 60);

    const auto [code, err] = run(dir.path() / "no" / "such" / "run.wav");
    EXPECT_EQ(code, 2);
    EXPECT_NE(err.find("busway: --audio-out: " + (dir.path() / "no" / "such" / "run.wav").string()), std::string::npos) << err;
}

TEST(VolumeSettings, SavedLevelsApplyAndABadOneFallsBackWithOneLine)
{
    Log::get().setEcho(false);
    ScratchDir saves;
    auto store = PreferenceStore::open(saves.path());
    // One level in range, one above it and one stored as text: 40 is kept, while 250 and the text
    // both give 100.
    store->setInt(sound::kMasterVolumeKey, 40);
    store->setInt(sound::kEffectsVolumeKey, 250);
    store->setString(sound::kMusicVolumeKey, "loud");
    // Cleared just before loading, so the count of 2 below covers the two bad values alone; the
    // good master level must add no line.
    Log::get().clear();
    Audio audio;
    sound::loadVolumes(audio, *store);
    EXPECT_EQ(audio.level(VolumeChannel::Master), 40);
    EXPECT_EQ(audio.level(VolumeChannel::Effects), 100);
    EXPECT_EQ(audio.level(VolumeChannel::Music), 100);
    EXPECT_EQ(errorLines(), 2);
    EXPECT_TRUE(Log::get().contains("busway.volume.effects holds 250"));
    EXPECT_TRUE(Log::get().contains("busway.volume.music holds the text 'loud'"));

    sound::setVolume(audio, *store, VolumeChannel::Music, 130);
    EXPECT_EQ(audio.level(VolumeChannel::Music), 100);
    sound::setVolume(audio, *store, VolumeChannel::Effects, 25);
    // setVolume changes the level and also saves it, which is why a fresh Audio below reads 25
    // back from the same store.
    EXPECT_EQ(store->getInt(sound::kEffectsVolumeKey), 25);
    Audio fresh;
    sound::loadVolumes(fresh, *store);
    EXPECT_EQ(fresh.level(VolumeChannel::Effects), 25);
    EXPECT_EQ(fresh.level(VolumeChannel::Master), 40);
}

}  // namespace
}  // namespace bw::test
