// Wave files: RIFF/WAVE PCM parsing and synchronous playback on the default ALSA device.
#include "platform/windowing/SoundPlayer.h"

#include "platform/Files.h"
#include "platform/ProcessState.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Plays a wave file by reading it whole, parsing its chunks and writing the samples to ALSA,
// holding the calling thread until the sound has ended. PlaySoundFile first notes the path in a
// process-wide log, and a hook stored beside that log takes over before the file is looked up.
// ParseWave admits only formats that PlayPcm can set up, and reports the samples as an offset and
// size into the caller's bytes, which must therefore outlive playback.
struct SoundLog {
    std::vector<std::string> requested;
    SoundHook hook;
};

SoundLog& TheLog() {
    static SoundLog log;
    return log;
}

// Assigning a fresh SoundLog drops the hook and the recorded paths together. The second function
// describes the state, for example "no hook, 2 asked".
const ProcessStateReset soundSeamReset(
    "sounds", [] { TheLog() = SoundLog{}; },
    [] { return std::string(TheLog().hook ? "hook" : "no hook") + ", " + std::to_string(TheLog().requested.size()) + " asked"; });

// The caller checks that four bytes remain at this offset. Going through unsigned char keeps bytes
// of 0x80 and above from sign-extending: 44 AC 00 00 gives 0xAC44, which is 44100.
std::uint32_t Le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t Le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool PlayPcm(const WaveFormat& format, std::string_view samples) {
    // The static's initialiser runs once, so ALSA's process-wide error handler is replaced on the
    // first playback only and its messages stay off the terminal.
    static bool quiet = (snd_lib_error_set_handler(&QuietAlsa), true);
    (void)quiet;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) return false;
    snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    // The last two arguments let ALSA resample when the device lacks this rate, and ask for a
    // latency of 500000 microseconds, half a second.
    if (snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                           static_cast<unsigned>(format.channels),
                           static_cast<unsigned>(format.sampleRate), 1, 500000) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    const std::size_t frameBytes = static_cast<std::size_t>(format.channels) * (format.bitsPerSample / 8);
    snd_pcm_uframes_t frames = samples.size() / frameBytes;
    const char* data = samples.data();
    bool ok = true;
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, frames);
        if (written < 0) {
            // Recovery prepares the stream again after an underrun or a suspend. Neither data nor
            // frames has moved, so the loop then offers the same samples again.
            written = snd_pcm_recover(pcm, static_cast<int>(written), 1);
            if (written < 0) {
                ok = false;
                break;
            }
            continue;
        }
        // A write may take fewer frames than offered. ALSA counts frames while data moves in
        // bytes: 1000 frames of 16-bit stereo advance it by 4000.
        frames -= static_cast<snd_pcm_uframes_t>(written);
        data += static_cast<std::size_t>(written) * frameBytes;
    }
    // Draining waits for the queued frames to be heard; closing at once would cut off the end of
    // the sound.
    if (ok) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    return ok;
}

}  // namespace

std::optional<WaveFormat> ParseWave(std::string_view b) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return std::nullopt;
    std::optional<WaveFormat> format;
    std::size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string_view id = b.substr(pos, 4);
        std::uint32_t size = Le32(b, pos + 4);
        std::size_t body = pos + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return std::nullopt;
            if (Le16(b, body) != 1) return std::nullopt;  // PCM only
            WaveFormat f;
            f.channels = Le16(b, body + 2);
            f.sampleRate = static_cast<int>(Le32(b, body + 4));
            f.bitsPerSample = Le16(b, body + 14);
            if (f.channels < 1 || f.channels > 2) return std::nullopt;
            if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return std::nullopt;
            if (f.sampleRate < 1000 || f.sampleRate > 192000) return std::nullopt;
            format = f;
        } else if (id == "data") {
            if (!format) return std::nullopt;  // samples before their format
            format->dataOffset = body;
            std::size_t available = b.size() - body;
            // A chunk claiming more than the file holds is cut to what is there, then to whole
            // frames: 1003 bytes of 16-bit stereo become 1000.
            format->dataSize = size < available ? size : available;
            std::size_t frameBytes = static_cast<std::size_t>(format->channels) * (format->bitsPerSample / 8);
            format->dataSize -= format->dataSize % frameBytes;
            return format;
        }
        // Chunks are padded to an even length, so one at 12 with size 5 has its body at 20 and its
        // successor at 26.
        std::size_t next = body + size + (size & 1u);
        // The extra 1 tolerates a last chunk whose padding byte is absent. The test against pos
        // catches a sum that wrapped round, which would otherwise loop for ever.
        if (next <= pos || next > b.size() + 1) break;  // damaged chunk size
        pos = next;
    }
    return std::nullopt;
}

bool PlaySoundFile(std::string_view path) {
    SoundLog& log = TheLog();
    log.requested.emplace_back(path);
    // The hook is copied before the call, so it may replace itself through SetSoundHook without
    // destroying the function being run.
    if (SoundHook hook = log.hook) return hook(std::string(path));
    std::string resolved = FindExistingFile(path);
    if (resolved.empty()) return false;
    std::string bytes;
    if (!ReadWholeFile(resolved, bytes)) return false;
    std::optional<WaveFormat> format = ParseWave(bytes);
    if (!format || format->dataSize == 0) return false;
    return PlayPcm(*format, std::string_view(bytes).substr(format->dataOffset, format->dataSize));
}

void SetSoundHook(SoundHook hook) { TheLog().hook = std::move(hook); }
const std::vector<std::string>& RequestedSounds() { return TheLog().requested; }
void ClearSoundLog() { TheLog().requested.clear(); }

}  // namespace platform
