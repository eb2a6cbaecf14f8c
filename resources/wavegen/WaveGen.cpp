// Build-time generator of the day sounds: short chimes as 16-bit PCM mono WAV files at 22050 Hz.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

struct Note {
    double start;     // seconds from the beginning
    double frequency; // Hz
    double length;    // seconds the note rings
    double loudness;  // 0..1 before the final scaling
};

// A bell-like tone: the fundamental with two soft partials, a 6 ms attack and an exponential
// decay that has fallen to about 1/50 at the end of the note.
double NoteSample(const Note& note, double t) {
    double local = t - note.start;
    if (local < 0.0 || local >= note.length) return 0.0;
    double attack = local < 0.006 ? local / 0.006 : 1.0;
    double decay = std::exp(-4.0 * local / note.length);
    double w = 2.0 * Pi * note.frequency * local;
    double tone = std::sin(w) + 0.30 * std::sin(2.0 * w) + 0.12 * std::sin(3.0 * w + 0.5);
    return note.loudness * attack * decay * tone;
}

std::vector<std::int16_t> Render(const std::vector<Note>& notes, double peak) {
    double total = 0.0;
    for (const Note& n : notes) total = std::max(total, n.start + n.length);
    const std::size_t count = static_cast<std::size_t>(total * SampleRate);
    std::vector<double> mix(count, 0.0);
    double highest = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SampleRate;
        for (const Note& n : notes) mix[i] += NoteSample(n, t);
        highest = std::max(highest, std::fabs(mix[i]));
    }
    // Scale to the wanted peak and fade the last 20 ms so that the sound ends without a click.
    const double scale = highest > 0.0 ? peak / highest : 0.0;
    const std::size_t fade = static_cast<std::size_t>(0.020 * SampleRate);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        double v = mix[i] * scale;
        if (i + fade >= count) v *= static_cast<double>(count - 1 - i) / static_cast<double>(fade);
        samples[i] = static_cast<std::int16_t>(std::lround(v * 32767.0));
    }
    return samples;
}

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// RIFF/WAVE with one "fmt " chunk (PCM, 1 channel, 16 bits) and one "data" chunk, little-endian.
std::string WaveFile(const std::vector<std::int16_t>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVE";
    out += "fmt ";
    PutLe(out, 16, 4);               // chunk size
    PutLe(out, 1, 2);                // PCM
    PutLe(out, 1, 2);                // mono
    PutLe(out, SampleRate, 4);
    PutLe(out, SampleRate * 2, 4);   // bytes per second
    PutLe(out, 2, 2);                // bytes per sample frame
    PutLe(out, 16, 2);               // bits per sample
    out += "data";
    PutLe(out, dataBytes, 4);
    for (std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

// Today has events: a cheerful rising chime, C5 E5 G5 and a ringing C6.
std::vector<Note> KnotDo() {
    return {
        {0.00, 523.25, 0.45, 0.9},
        {0.12, 659.25, 0.45, 0.9},
        {0.24, 783.99, 0.45, 0.9},
        {0.36, 1046.50, 0.75, 1.0},
    };
}

// Nothing today: a soft falling two-note, G5 down to E5.
std::vector<Note> NoKnot() {
    return {
        {0.00, 783.99, 0.50, 0.8},
        {0.28, 659.25, 0.80, 0.8},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s KNOTDO|NOKNOT output.wav\n", argv[0]);
        return 2;
    }
    std::vector<Note> notes;
    double peak = 0.0;
    if (std::strcmp(argv[1], "KNOTDO") == 0) {
        notes = KnotDo();
        peak = 0.55;
    } else if (std::strcmp(argv[1], "NOKNOT") == 0) {
        notes = NoKnot();
        peak = 0.40;
    } else {
        std::fprintf(stderr, "%s: unknown sound %s\n", argv[0], argv[1]);
        return 2;
    }
    const std::string bytes = WaveFile(Render(notes, peak));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
