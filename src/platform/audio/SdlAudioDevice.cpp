/*
 * Plays clips through SDL_mixer, one mixer channel per voice. Opening claims the process-wide
 * output and falls back to a silent device on failure. Play converts a clip on first use, caches
 * it by clip id, takes a free channel and returns an id packing the channel with a generation
 * count. Later calls resolve that id through ChannelOf, which succeeds only while the same sound
 * is on the channel.
 */
#include "platform/audio/SdlAudioDevice.h"

#include "platform/audio/SilentAudioDevice.h"
#include "platform/audio/Spatializer.h"
#include "platform/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace kestrel {

namespace {

// SDL_mixer has one output per process.
std::atomic<bool> deviceOpen{false};

void PutLE16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xff));
    out.push_back(std::uint8_t(v >> 8));
}
void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t((v >> (8 * i)) & 0xff));
}

// The clip as a 16-bit mono WAV file in memory, which SDL_mixer converts to the output format.
std::vector<std::uint8_t> WavBytes(const AudioClip& clip) {
    const auto& samples = clip.samples();
    // Two bytes per sample: 100 samples give 200 data bytes and a 244-byte file. The RIFF size
    // written below is then 236, as it leaves out its own first 8 bytes.
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string_view("RIFF")) out.push_back(std::uint8_t(c));
    PutLE32(out, 36 + dataBytes);
    for (char c : std::string_view("WAVEfmt ")) out.push_back(std::uint8_t(c));
    PutLE32(out, 16);
    PutLE16(out, 1);  // PCM
    PutLE16(out, 1);  // mono
    PutLE32(out, std::uint32_t(clip.sampleRate()));
    PutLE32(out, std::uint32_t(clip.sampleRate()) * 2);
    PutLE16(out, 2);
    PutLE16(out, 16);
    for (char c : std::string_view("data")) out.push_back(std::uint8_t(c));
    PutLE32(out, dataBytes);
    for (float s : samples) {
        // Clamped first so that samples out of range do not wrap in the 16-bit cast; 1 becomes
        // 32767 and -1 becomes -32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        PutLE16(out, std::uint16_t(std::int16_t(v)));
    }
    return out;
}

}  // namespace

std::shared_ptr<IAudioDevice> SdlAudioDevice::OpenOrSilent() { return OpenOrSilent(Options{}); }

std::shared_ptr<IAudioDevice> SdlAudioDevice::OpenOrSilent(const Options& options) {
    std::string error;
    if (auto device = TryOpen(options, error)) {
        Log::Info("Audio: playing through SDL driver \"{0}\" at {1} Hz", device->driver_, device->frequency_);
        return std::shared_ptr<IAudioDevice>(std::move(device));
    }
    Log::Warning("Audio: no sound output ({0}); the game plays silently", error);
    return std::make_shared<SilentAudioDevice>();
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::TryOpen(const Options& options, std::string& error) {
    // Tests and claims the flag in one step. Each failure below must clear it and undo the steps
    // before it, or no later opening could succeed.
    if (deviceOpen.exchange(true)) {
        error = "the sound output is already open in this process";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        deviceOpen = false;
        return nullptr;
    }
    if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, 2, options.chunkSize) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen = false;
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&device->frequency_, &format, &channels);
    // Taken from the format the mixer reports, since start offsets index converted samples: 16-bit
    // stereo gives 2 * 2 = 4.
    device->bytesPerFrame_ = std::max(1, int(SDL_AUDIO_BITSIZE(format) / 8) * std::max(1, channels));
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "?";
    device->channels_.resize(std::size_t(Mix_AllocateChannels(kChannels)));
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    // Channels must stop before the chunks they read are freed, and the chunks go before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [id, converted] : chunks_) {
        for (auto& [offset, view] : converted.offsets) SDL_free(view);  // views own no samples
        Mix_FreeChunk(converted.whole);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

std::string SdlAudioDevice::name() const { return "sdl:" + driver_; }

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip, float startTime) {
    // Adds an empty entry for a new clip; a failed conversion erases it, so the next Play tries
    // again.
    Converted& converted = chunks_[clip.id()];
    if (!converted.whole) {
        std::vector<std::uint8_t> wav = WavBytes(clip);
        // SDL reads wav in place, so the bytes must outlive this call; the final 1 has SDL_mixer
        // free the reader.
        converted.whole = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
        if (!converted.whole) {
            Log::Warning("Audio: clip \"{0}\" could not be converted: {1}", clip.name(), Mix_GetError());
            chunks_.erase(clip.id());
            return nullptr;
        }
    }
    if (!(startTime > 0.0f)) return converted.whole;
    // Whole frames keep the channels aligned: 0.5 s at 44100 Hz with 4 bytes per frame is 22050
    // frames, byte 88200.
    const auto frames = std::uint64_t(double(startTime) * frequency_);
    const std::uint64_t offset64 = frames * std::uint64_t(bytesPerFrame_);
    if (offset64 >= converted.whole->alen) return nullptr;
    const auto offset = std::uint32_t(offset64);
    Mix_Chunk*& view = converted.offsets[offset];
    if (!view) {
        view = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!view) return nullptr;
        // Zero marks the buffer as not the view's own; it belongs to the whole chunk.
        view->allocated = 0;
        view->abuf = converted.whole->abuf + offset;
        view->alen = converted.whole->alen - offset;
        view->volume = MIX_MAX_VOLUME;
    }
    return view;
}

int SdlAudioDevice::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    const int channel = int((voice & 0xffu)) - 1;
    const auto generation = std::uint32_t(voice >> 8);
    if (channel < 0 || channel >= int(channels_.size())) return -1;
    const Channel& c = channels_[std::size_t(channel)];
    // A different generation means the channel has since been given to a newer voice. Stale and
    // finished ids get -1, so Update and Stop leave other sounds alone.
    if (c.generation != generation || !Mix_Playing(channel) || Mix_GetChunk(channel) != c.chunk) return -1;
    return channel;
}

void SdlAudioDevice::Apply(int channel, float volume, float pan) {
    Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    const StereoGains gains = Spatializer::PanGains(pan);
    Mix_SetPanning(channel, Uint8(std::lround(gains.left * 255.0f)), Uint8(std::lround(gains.right * 255.0f)));
}

VoiceId SdlAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) {
    if (!clip) return 0;
    Mix_Chunk* chunk = ChunkFor(*clip, params.startTime);
    if (!chunk) return 0;
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= int(channels_.size())) {
        Log::Debug("Audio: every voice is busy; \"{0}\" is dropped", clip->name());
        return 0;
    }
    // Set before the channel starts, so the sound does not begin at the volume of the voice before
    // it.
    Apply(channel, params.volume, params.pan);
    if (Mix_PlayChannel(channel, chunk, params.loop ? -1 : 0) < 0) return 0;
    Channel& c = channels_[std::size_t(channel)];
    c.generation = (c.generation + 1) & 0xffffffu;
    c.chunk = chunk;
    // Generation 3 on channel 4 gives 3 * 256 + 5 = 773, which ChannelOf splits back. Adding 1
    // keeps the id from being 0 even when the 24-bit generation wraps; the low byte has room for
    // at most 255 channels.
    return (VoiceId(c.generation) << 8) | VoiceId(channel + 1);
}

void SdlAudioDevice::Update(VoiceId voice, float volume, float pan, std::optional<glm::vec3>) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) Apply(channel, volume, pan);
}

void SdlAudioDevice::Stop(VoiceId voice) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) Mix_HaltChannel(channel);
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const { return ChannelOf(voice) >= 0; }

}  // namespace kestrel
