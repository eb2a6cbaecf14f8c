// Playing wave files synchronously over ALSA, with a test hook that records what was asked for.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The PCM format and the sample bytes of a RIFF/WAVE file.
struct WaveFormat {
    int channels = 0;        // 1 or 2
    int sampleRate = 0;      // samples per second
    int bitsPerSample = 0;   // 8 (unsigned) or 16 (signed little-endian)
    std::size_t dataOffset = 0;  // where the samples start in the file
    std::size_t dataSize = 0;    // bytes of samples (cut to what the file holds)
};

// Reads the header of a wave file: "RIFF" size "WAVE", then chunks; "fmt " must say PCM (1)
// with 1 or 2 channels and 8 or 16 bits; "data" gives the samples. Anything else is nullopt.
std::optional<WaveFormat> ParseWave(std::string_view bytes);

// Plays the wave file at path (found whatever the case of its name) on the "default" ALSA
// device and returns when it has been played. Returns false when the file is missing, cannot
// be read or parsed, or the device cannot be opened or set up; the caller then beeps.
bool PlaySoundFile(std::string_view path);

// Test hook: when set, PlaySoundFile plays nothing and returns what the hook returns.
using SoundHook = std::function<bool(const std::string& path)>;
void SetSoundHook(SoundHook hook);
// The paths asked for, in order (always recorded).
const std::vector<std::string>& RequestedSounds();
void ClearSoundLog();

}  // namespace platform
