// Bringing OpenAL's sources in line with the world each frame.
#include "platform/audio/Mixer.h"

#include "platform/audio/Volumes.h"
#include "platform/paths/PathFollower.h"
#include "platform/scene/ResolvePath.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Audio.h"
#include "platform/services/AudioSource.h"
#include "platform/store/PreferenceStore.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRegistry.h"

#include "platform/audio/AlLibrary.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace bw::sound {

namespace {

double threadSeconds()
{
    // Processor time of the calling thread, not clock time, so time spent waiting or in other
    // threads is left out of the measured cost.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The game's frame has +z forward and +x to the right; OpenAL's has -z
// forward, so z changes sign on the way.
void toAl(const Vec3& v, float out[3])
{
    out[0] = static_cast<float>(v.x);
    out[1] = static_cast<float>(v.y);
    out[2] = static_cast<float>(-v.z);
}

// Where a spatial source starts to fade, and the farthest it fades to.
constexpr float kReferenceDistance = 6.0f;
constexpr float kMaxDistance = 250.0f;

// How far the engine's sound moves towards its new pitch and gain each frame:
// quick enough to follow the pedal, slow enough not to step audibly.
constexpr double kEngineFollow = 0.2;

// The pitch and gain a driving loop plays at, from the bus's speed and pedal.
struct Shape {
    // The neutral values: a clip without an engine role is multiplied by 1 and keeps its pitch.
    double pitch = 1, gain = 1;
};

// Speed is a share of the bus's top speed and throttle the pedal, both from 0 to 1. At half speed
// with the pedal down, Drive gets a pitch of 0.8 + 0.55 + 0.15 = 1.5 and a gain of 1. Idle sinks
// to half its gain at full speed, the tyres are at full gain from a third of it, and the wind
// grows with the square, 0.25 at half speed.
Shape engineShape(EngineRole role, double speed, double throttle)
{
    switch (role) {
    case EngineRole::None: return {};
    case EngineRole::Idle: return {1.0 + 0.25 * throttle + 0.3 * speed, 1.0 - 0.5 * speed};
    case EngineRole::Drive: return {0.8 + 1.1 * speed + 0.15 * throttle, 0.55 + 0.45 * throttle};
    case EngineRole::Tyres: return {0.8 + 0.6 * speed, std::min(1.0, speed * 3)};
    case EngineRole::Wind: return {0.9 + 0.4 * speed, speed * speed};
    }
    return {};
}

bool playingOrPaused(unsigned source)
{
    // Starts as stopped, so a query that fails counts as not sounding.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

}  // namespace

// No output is opened here. Until openDevice or openLoopback succeeds, the ticks make no OpenAL
// calls and just clear the cue state.
Mixer::Mixer(World& world, PreferenceStore& store, std::filesystem::path soundsDir, ClipTable table, double tickSeconds)
    : world_(world), store_(store), soundsDir_(std::move(soundsDir)), table_(std::move(table)), tickSeconds_(tickSeconds)
{
}

Mixer::~Mixer()
{
    // Without an output nothing was made, and the function table may still be empty. With one, the
    // sources go before the buffers, because OpenAL does not delete a buffer that a source still
    // holds.
    if (!output_) return;
    for (auto& [source, voice] : voices_) releaseVoice(voice);
    for (Voice& voice : emitterVoices_) releaseVoice(voice);
    if (!shots_.empty()) alDeleteSources(static_cast<ALsizei>(shots_.size()), shots_.data());
    for (auto& [file, id] : buffers_) alDeleteBuffers(1, &id);
}

Mixer* mixerOf(World& world)
{
    return world.system<Mixer>();
}

bool Mixer::openDevice()
{
    if (output_) return true;
    std::string why;
    // A failure leaves output_ empty, so a later call tries again and the ticks stay silent
    // meanwhile.
    output_ = SoundOutput::openDevice(why);
    if (!output_) {
        log().infof("Audio: {}; the game plays on without sound", why);
        return false;
    }
    log().infof("Audio: playing through '{}' at {} Hz", output_->deviceName(), output_->rate());
    return true;
}

void Mixer::openLoopback(Sink sink, int rate)
{
    // Unlike openDevice this throws when it cannot open. The sink is stored once the output
    // exists; render hands it the frames.
    if (output_) throw AudioError("the mix already goes to a device");
    std::string why;
    output_ = SoundOutput::openLoopback(rate, why);
    if (!output_) throw AudioError(why);
    sink_ = std::move(sink);
}

void Mixer::setTable(ClipTable table)
{
    if (output_) {
        for (Voice& voice : emitterVoices_) releaseVoice(voice);
    }
    // sceneSounds_ and the emitter voices belong to the old table, so they are dropped before it
    // is replaced. Loaded buffers stay, as they are kept by file name.
    emitterVoices_.clear();
    sceneSounds_ = nullptr;
    table_ = std::move(table);
    listedScene_ = "\n";  // no scene's name: the next frame looks the scene up again
}

std::size_t Mixer::voiceCount() const
{
    // Finished one-shots count too, because they keep their OpenAL source for reuse.
    std::size_t n = shots_.size();
    for (const auto& [source, voice] : voices_) n += voice.source != 0;
    for (const Voice& voice : emitterVoices_) n += voice.source != 0;
    return n;
}

void Mixer::endOfFrame()
{
    tick(false);
}

void Mixer::heldTick()
{
    // A held tick silences the sources but still renders, so a loopback mix keeps its length in
    // step with the ticks.
    tick(true);
}

void Mixer::tick(bool held)
{
    const bool away = held || world_.appPaused();
    const double start = output_ ? threadSeconds() : 0;
    if (output_) {
        if (away) {
            suspend();
        } else {
            resume();
            // The lists come first: the listener, the sources, the emitters and the vehicle sounds
            // below all work from what this call finds.
            refreshLists();
            placeListener();
            for (AudioSource* source : sources_) {
                auto it = voices_.find(source);
                if (it == voices_.end()) {
                    // A source gets an OpenAL source once it plays.
                    if (!source->isPlaying() && !source->isPaused()) continue;
                    it = voices_.emplace(source, Voice{}).first;
                }
                // Marks the voice as still having its audio source. The loop below releases the
                // voices left unmarked, whose source is no longer in the list, and clears the mark
                // on the rest for the next frame.
                it->second.seen = true;
                syncSource(*source, it->second);
            }
            for (auto it = voices_.begin(); it != voices_.end();) {
                if (!it->second.seen) {
                    releaseVoice(it->second);
                    // erase returns the next entry, so the iterator must not be advanced as well.
                    it = voices_.erase(it);
                } else {
                    it->second.seen = false;
                    ++it;
                }
            }
            syncEmitters();
        }
    }
    if (!output_) {
        // Nothing is heard: the cues start afresh from whatever the first
        // heard frame finds, so no click or reward from before is played.
        engine_ = {};
        vehicle_ = {};
        presses_.reset();
        cash_.reset();
        return;
    }
    // While away the last press count and cash are kept, so cash gained in that time is heard as
    // one reward on the first frame back.
    if (!away) {
        vehicleSounds();
        cueSounds();
    }
    const double synced = threadSeconds();
    cost_.syncSeconds += synced - start;
    // Runs in the away state as well. Its time is booked apart from the syncing above.
    render();
    cost_.mixSeconds += threadSeconds() - synced;
}

void Mixer::render()
{
    if (!output_ || !output_->loopback()) return;
    // A tick rarely holds a whole number of frames, so the remainder is carried over. At 22050 Hz
    // and 1/64 s a tick owes 344.53: the first renders 344 and the second, with 0.53 left over,
    // 345.
    framesOwed_ += tickSeconds_ * output_->rate();
    const auto frames = static_cast<std::size_t>(framesOwed_);
    framesOwed_ -= static_cast<double>(frames);
    // Two samples to a frame, left and right.
    mixBuffer_.resize(frames * 2);
    output_->render(mixBuffer_.data(), static_cast<int>(frames));
    cost_.soundSeconds += static_cast<double>(frames) / output_->rate();
    if (sink_) sink_(mixBuffer_.data(), frames);
}

void Mixer::suspend()
{
    // A second call must not rebuild the list: by then the sources are paused and it would come
    // out empty, leaving nothing to resume.
    if (isSuspended_) return;
    isSuspended_ = true;
    suspended_.clear();
    const auto pause = [&](unsigned source) {
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Sources the game itself has paused stay off the list, so resume does not start them. The
        // pausing is done below in one call for all, which keeps them together.
        if (state == AL_PLAYING) suspended_.push_back(source);
    };
    for (auto& [component, voice] : voices_)
        if (voice.source != 0) pause(voice.source);
    for (const Voice& voice : emitterVoices_)
        if (voice.source != 0) pause(voice.source);
    for (unsigned shot : shots_) pause(shot);
    if (!suspended_.empty()) alSourcePausev(static_cast<ALsizei>(suspended_.size()), suspended_.data());
}

void Mixer::resume()
{
    if (!isSuspended_) return;
    isSuspended_ = false;
    // Only those still paused: a source released meanwhile is gone from the list.
    std::vector<unsigned> back;
    for (unsigned source : suspended_) {
        // setTable can release emitter voices during a suspension, and their ids must not be
        // queried or played.
        if (alIsSource(source) != AL_TRUE) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PAUSED) back.push_back(source);
    }
    // One call starts them all at the same moment, so layered sounds stay aligned.
    if (!back.empty()) alSourcePlayv(static_cast<ALsizei>(back.size()), back.data());
    suspended_.clear();
}

void Mixer::refreshLists()
{
    const SceneManager* scenes = world_.system<SceneManager>();
    const std::string scene = scenes != nullptr ? scenes->activeScene() : std::string();
    // Two levels of refresh: a new scene swaps the emitters' table entry and voices, while a
    // change in the world's structure looks the objects up again. With neither, the call ends
    // early.
    if (scene != listedScene_) {
        // A new scene: what the last one was playing ends with it.
        for (Voice& voice : emitterVoices_) releaseVoice(voice);
        emitterVoices_.clear();
        // Stopped but not deleted, so that playOnce can use them again.
        for (unsigned shot : shots_) alSourceStop(shot);
        listedScene_ = scene;
        const auto it = table_.scenes.find(scene);
        // Points into table_, so it holds until setTable replaces the table.
        sceneSounds_ = it != table_.scenes.end() ? &it->second : nullptr;
        // One fresh voice for each emitter, at the emitter's own index. Fresh voices also forget
        // whether a walker was already moving.
        emitterVoices_.resize(sceneSounds_ != nullptr ? sceneSounds_->emitters.size() : 0);
        // Forces the lookup below to run this frame, even if the world's version has not moved
        // since the last scene.
        listedVersion_ = ~0ull;
    }
    if (world_.structureVersion() == listedVersion_) return;
    listedVersion_ = world_.structureVersion();
    sources_ = world_.findObjectsOfType<AudioSource>(true);
    listeners_ = world_.findObjectsOfType<AudioListener>(true);
    emitterObjects_.clear();
    if (sceneSounds_ != nullptr)
        for (const Emitter& e : sceneSounds_->emitters) emitterObjects_.push_back(resolvePath(world_, e.object));
}

void Mixer::placeListener()
{
    const Audio* audio = world_.system<Audio>();
    // The level is a percentage: a volume of 0.5 with the master level at 80 gives 0.4.
    const double master = audio != nullptr ? audio->volume() * audio->level(VolumeChannel::Master) / 100.0 : 1.0;
    alListenerf(AL_GAIN, static_cast<float>(master));
    // The first enabled listener; with none (a cut-scene camera live), the scene
    // is heard from where the last one was.
    for (const AudioListener* listener : listeners_) {
        if (!listener->isActiveAndEnabled()) continue;
        const GameObject& at = listener->gameObject();
        // OpenAL takes the orientation as six numbers, forward first and then up.
        float position[3], orientation[6];
        toAl(at.position(), position);
        toAl(at.forward(), orientation);
        toAl(at.up(), orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
        return;
    }
}

bool Mixer::ensureSource(Voice& voice)
{
    if (voice.source != 0) return true;
    // Clears any error left by an earlier call, so that the check below speaks for alGenSources
    // alone.
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        // Logged once, though the attempt is made again whenever a sound needs a source.
        if (reported_.insert("#sources").second) log().info("Audio: OpenAL has no more sources; further sounds stay silent");
        return false;
    }
    voice.source = id;
    alSourcef(id, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(id, AL_MAX_DISTANCE, kMaxDistance);
    // A negative number means no resampler was picked, and the source keeps OpenAL's default.
    if (output_->resampler() >= 0) alSourcei(id, AL_SOURCE_RESAMPLER_SOFT, output_->resampler());
    return true;
}

void Mixer::releaseVoice(Voice& voice)
{
    if (voice.source == 0) return;
    alSourceStop(voice.source);
    alDeleteSources(1, &voice.source);
    // The whole voice is reset, not just its id, so the remembered clip, object and play count
    // cannot be taken for those of the next source.
    voice = Voice{};
}

unsigned Mixer::buffer(const std::string& clip, const std::string& user)
{
    // Gives the clip's OpenAL buffer, loading the file at first use, or 0 when the clip must stay
    // silent. Clips that name the same file share one buffer.
    const ClipInfo* info = table_.find(clip);
    if (info == nullptr) {
        if (reported_.insert("clip:" + clip).second)
            log().errorf("Audio: {} plays clip '{}', which content/sounds/clips.json does not list; it stays silent", user,
                         clip);
        return 0;
    }
    if (const auto it = buffers_.find(info->file); it != buffers_.end()) return it->second;
    ALuint id = 0;
    try {
        const PcmClip pcm = readWav(soundsDir_ / info->file);
        alGetError();
        alGenBuffers(1, &id);
        // The size is in bytes, two for each 16-bit sample.
        alBufferData(id, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                     static_cast<ALsizei>(pcm.samples.size() * 2), pcm.rate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            throw AudioError((soundsDir_ / info->file).string() + ": OpenAL refused its samples");
        }
    } catch (const AudioError& e) {
        if (reported_.insert("file:" + info->file).second) log().errorf("Audio: {}; clip '{}' stays silent", e.what(), clip);
        id = 0;
    }
    // A failed file is stored as 0, so it is not read again whenever the clip is wanted.
    buffers_.emplace(info->file, id);
    return id;
}

void Mixer::applyMix(unsigned source, const ClipInfo& info, double volume, const GameObject* at)
{
    const Audio* audio = world_.system<Audio>();
    const VolumeChannel channel = info.music ? VolumeChannel::Music : VolumeChannel::Effects;
    const double level = audio != nullptr ? audio->level(channel) / 100.0 : 1.0;
    const Shape shape = engineShape(info.engine, engine_.speed, engine_.throttle);
    // The factors multiply: a volume of 0.8, a clip gain of 0.5 and a channel level of 50 give
    // 0.2. Emitters and one-shots pass a volume of 1.
    const double gain = std::clamp(volume, 0.0, 1.0) * info.gain * level * std::max(0.0, shape.gain);
    alSourcef(source, AL_GAIN, static_cast<float>(gain));
    alSourcef(source, AL_PITCH, static_cast<float>(std::clamp(shape.pitch, 0.5, 2.5)));
    if (info.spatial && at != nullptr) {
        float position[3];
        toAl(at->position(), position);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(source, AL_POSITION, position);
    } else {
        // Placed at zero relative to the listener, the sound is not changed by distance or
        // turning. Both branches set the mode and the position, because a reused one-shot source
        // still has those of its last clip.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
    }
}

void Mixer::syncSource(const AudioSource& source, Voice& voice)
{
    const GameObject& object = source.gameObject();
    if (voice.source != 0 && voice.object != object.ref()) releaseVoice(voice);  // another source at the same address
    if (!ensureSource(voice)) return;
    voice.object = object.ref();
    const ClipInfo* info = table_.find(source.clip);
    // A paused source still counts as wanted, so it keeps its place in the clip.
    const bool wanted = source.isPlaying() || source.isPaused();
    // The play count shows a restart that the state would hide: a source played again between two
    // frames looks as if it had been playing all along. A play already stopped by now is not
    // wanted and is passed over.
    if (source.playCount() != voice.playCount && wanted) {
        // Played again (or for the first time): from where the source is in its clip.
        voice.playCount = source.playCount();
        // Stopped first, since OpenAL refuses a new buffer on a source that is playing or paused.
        alSourceStop(voice.source);
        const unsigned id = buffer(source.clip, "the audio source on '" + object.path() + "'");
        if (voice.clip != source.clip) {
            alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(id));
            voice.clip = source.clip;
        }
        // The play count is already stored, so a silent clip is not tried again until the next
        // play.
        if (id == 0 || info == nullptr) return;
        alSourcei(voice.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
        applyMix(voice.source, *info, source.volume, &object);
        ALint bytes = 0;
        alGetBufferi(id, AL_SIZE, &bytes);
        ALint rate = 1;
        alGetBufferi(id, AL_FREQUENCY, &rate);
        const double length = bytes / 2.0 / std::max(1, rate);
        // A loop wraps round: 7.5 s into a loop with a length of 3 starts at 1.5. A source that
        // does not loop and is past the length is not started.
        const double offset = source.loop && length > 0 ? std::fmod(source.time(), length) : source.time();
        if (offset < length) {
            alSourcef(voice.source, AL_SEC_OFFSET, static_cast<float>(offset));
            alSourcePlay(voice.source);
            // Played and then paused, because OpenAL ignores a pause on a source that has not
            // started, and the resuming step below looks for the paused state.
            if (source.isPaused()) alSourcePause(voice.source);
        }
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (!wanted) {
        if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(voice.source);
        return;
    }
    if (source.isPaused() && state == AL_PLAYING) alSourcePause(voice.source);
    if (source.isPlaying() && state == AL_PAUSED) alSourcePlay(voice.source);
    // A clip that has run out by itself is left alone, even if the audio source still says it is
    // playing. For the rest, loop, volume and place follow the audio source frame by frame.
    if (info != nullptr && (state == AL_PLAYING || state == AL_PAUSED)) {
        alSourcei(voice.source, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
        applyMix(voice.source, *info, source.volume, &object);
    }
}

void Mixer::syncEmitters()
{
    if (sceneSounds_ == nullptr) return;
    for (std::size_t i = 0; i < emitterVoices_.size(); ++i) {
        const Emitter& e = sceneSounds_->emitters[i];
        Voice& voice = emitterVoices_[i];
        // An object that cannot be found counts as not active, so its loop is stopped below.
        GameObject* object = world_.tryGet(emitterObjects_[i]);
        bool on = object != nullptr && object->activeInHierarchy();
        if (on && e.when == Emitter::When::Walking) {
            const PathFollower* walker = object->getComponent<PathFollower>();
            on = walker != nullptr && walker->isActiveAndEnabled();
        }
        const ClipInfo* info = table_.find(e.clip);
        // The two kinds start differently. An Active emitter starts whenever it is on and silent,
        // so a failed start is tried again next frame. A Walking one starts on the change from off
        // to on, so a clip that ends during the walk is not repeated.
        const bool start = e.when == Emitter::When::Active ? on && (voice.source == 0 || !playingOrPaused(voice.source))
                                                           : on && !voice.wasOn;
        voice.wasOn = on;
        if (start && info != nullptr && ensureSource(voice)) {
            const unsigned id = buffer(e.clip, "the emitter at '" + e.object + "'");
            if (id == 0) continue;
            alSourceStop(voice.source);
            alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(id));
            alSourcei(voice.source, AL_LOOPING, e.when == Emitter::When::Active ? AL_TRUE : AL_FALSE);
            applyMix(voice.source, *info, 1.0, object);
            alSourcePlay(voice.source);
        } else if (voice.source != 0 && e.when == Emitter::When::Active && !on) {
            alSourceStop(voice.source);
        } else if (voice.source != 0 && info != nullptr && object != nullptr) {
            applyMix(voice.source, *info, 1.0, object);
        }
    }
}

void Mixer::vehicleSounds()
{
    const VehicleRegistry* registry = VehicleRegistry::find(world_);
    const VehicleController* bus = registry != nullptr ? registry->activeVehicle() : nullptr;
    if (bus == nullptr) {
        // Forgetting the bus makes the next one count as new, even if it is the same bus coming
        // back.
        engine_ = {};
        vehicle_ = {};
        return;
    }
    // The top speed is turned from km/h into m/s and kept at 1 or more, so the division below
    // cannot be by zero. A maxSpeed of 90 gives 25, and 10 m/s is then a share of 0.4.
    const double top = std::max(1.0, bus->maxSpeed / 3.6);
    // Reversing sounds the same as driving forward.
    const double speed = std::abs(bus->forwardSpeed());
    const double targetSpeed = std::clamp(speed / top, 0.0, 1.0);
    const double targetThrottle = bus->engineRunning() ? std::clamp(bus->lastInput().throttle, 0.0, 1.0) : 0.0;
    if (bus->gameObject().ref() != vehicle_) {
        // Another bus (or the first): no start, stop or brake is heard for the change itself.
        vehicle_ = bus->gameObject().ref();
        engineOn_ = bus->engineRunning();
        brakeArmed_ = false;
        // Taken over at once instead of eased, so a bus already at speed does not seem to rev up
        // from rest.
        engine_ = {targetSpeed, targetThrottle};
        return;
    }
    // Each frame closes a fifth of the remaining gap: from 0 towards 1 it goes 0.2, 0.36, 0.488.
    engine_.speed += kEngineFollow * (targetSpeed - engine_.speed);
    engine_.throttle += kEngineFollow * (targetThrottle - engine_.throttle);
    const SceneSounds* sounds = sceneSounds_;
    if (bus->engineRunning() != engineOn_) {
        engineOn_ = bus->engineRunning();
        if (sounds != nullptr) playOnce(engineOn_ ? sounds->engineStart : sounds->engineStop, nullptr);
    }
    // The air brake sighs as the bus comes to a halt from a run.
    if (speed > 4.0) brakeArmed_ = true;
    // Two limits keep the sigh from repeating: after one halt the bus must pass 4 m/s again before
    // another is heard, so creeping at a stop stays quiet.
    if (brakeArmed_ && speed < 0.3) {
        brakeArmed_ = false;
        if (sounds != nullptr) playOnce(sounds->brake, nullptr);
    }
}

void Mixer::cueSounds()
{
    if (const Audio* audio = world_.system<Audio>()) {
        // An empty presses_ means the first heard frame, which just takes note of the count.
        // Several presses within one frame make a single click.
        if (presses_ && audio->presses() > *presses_) playOnce(table_.click, nullptr);
        presses_ = audio->presses();
    }
    const int cash = store_.getInt(table_.cashKey, 0);
    // A fall is stored silently and becomes the new mark: 700, then 200, then 700 again plays the
    // reward on the second rise.
    if (cash_ && cash > *cash_) playOnce(table_.reward, nullptr);
    cash_ = cash;
}

void Mixer::playOnce(const std::string& clip, const GameObject* at)
{
    if (!output_ || clip.empty()) return;
    const ClipInfo* info = table_.find(clip);
    const unsigned id = buffer(clip, "the mixer");
    if (info == nullptr || id == 0) return;
    unsigned source = 0;
    // Takes the first one-shot source that has finished. A new one is made if all are busy, so the
    // list grows to the largest number of one-shots heard at once.
    for (unsigned shot : shots_)
        if (!playingOrPaused(shot)) {
            source = shot;
            break;
        }
    if (source == 0) {
        // Used just to create and set up the source. The id then belongs to shots_, whose sources
        // the destructor deletes.
        Voice voice;
        if (!ensureSource(voice)) return;
        source = voice.source;
        shots_.push_back(source);
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(id));
    alSourcei(source, AL_LOOPING, AL_FALSE);
    applyMix(source, *info, 1.0, at);
    alSourcePlay(source);
}

Mixer& installAudio(World& world, PreferenceStore& store, const std::filesystem::path& contentDir, double tickSeconds)
{
    const std::filesystem::path soundsDir = contentDir / "sounds";
    const std::filesystem::path tableFile = soundsDir / "clips.json";
    ClipTable table;
    std::error_code ec;
    // With an error code, exists reports a failure as false instead of throwing. A file that is
    // not there is passed over without a message.
    if (std::filesystem::exists(tableFile, ec)) {
        try {
            // If load throws, the assignment never happens and the table stays empty. The mixer is
            // installed all the same, so callers have one to work with.
            table = ClipTable::load(tableFile);
        } catch (const AudioError& e) {
            log().errorf("Audio: {}; the game plays without sound", e.what());
        }
    }
    Mixer& mixer = world.addSystem<Mixer>(world, store, soundsDir, std::move(table), tickSeconds);
    // Stored volumes are applied only if the world already has its Audio system, so that has to be
    // added before this call.
    if (Audio* audio = world.system<Audio>()) loadVolumes(*audio, store);
    return mixer;
}

}  // namespace bw::sound
