// The mixer's cost in real time: the CPU time one core spends making a second of a show's
// sound (music decoded, converted to 48 kHz stereo, ducked under narration, limited), as a
// share of that second. Pulled in the live device's 1024-frame buffers on one thread.
//
//   mixbench MUSIC NARRATION [SECONDS] [RUNS]
//
// Cases, run in turn (alternating, so drift in the machine hits all alike): decoding the two
// files alone (the floor no mixer avoids), music alone through the mixer, and music with the
// narration every 10 seconds through the mixer. Prints min and median per case.
#include "platform/media/soundmixer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace slidora;

constexpr int Rate = 48000;
constexpr int Channels = 2;
constexpr std::size_t BufferFrames = 1024;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// Reads `seconds` of each file in turn through SoundDecoder, round again at the end.
double decodeOnly(const std::filesystem::path& music, const std::filesystem::path& voice, int seconds) {
    const double start = threadSeconds();
    for (const auto& file : {music, voice}) {
        // Asked at the file's own rate: PlaylistSource converts nothing when the rates agree.
        DecoderSource probe(file);
        PlaylistSource own({file}, probe.sampleRate(), probe.channels());
        std::vector<float> buffer(BufferFrames * std::size_t(probe.channels()));
        const auto frames = std::int64_t(seconds) * probe.sampleRate();
        for (std::int64_t done = 0; done < frames; done += std::int64_t(BufferFrames))
            own.read(buffer.data(), BufferFrames);
    }
    return threadSeconds() - start;
}

double mix(const std::filesystem::path& music, const std::filesystem::path* voice, int seconds) {
    const double start = threadSeconds();
    SoundMixer mixer(Rate, Channels);
    mixer.add(std::make_unique<PlaylistSource>(std::vector{music}, Rate, Channels),
              {.gain = 0.8, .fadeInFrames = Rate, .duckDb = 12});
    std::vector<float> buffer(BufferFrames * Channels);
    const std::int64_t frames = std::int64_t(seconds) * Rate;
    std::int64_t nextVoice = 0;
    for (std::int64_t done = 0; done < frames; done += std::int64_t(BufferFrames)) {
        if (voice && done >= nextVoice) {
            mixer.add(std::make_unique<DecoderSource>(*voice), {.startFrame = done, .ducksOthers = true});
            nextVoice += 10 * Rate;
        }
        mixer.pull(buffer.data(), BufferFrames);
    }
    return threadSeconds() - start;
}

void report(const char* name, std::vector<double> cpu, int seconds) {
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-32s min %6.3f %%  median %6.3f %% of one core\n", name,
                100 * cpu.front() / seconds, 100 * cpu[cpu.size() / 2] / seconds);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mixbench MUSIC NARRATION [SECONDS] [RUNS]\n");
        return 2;
    }
    const std::filesystem::path music = argv[1], voice = argv[2];
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 120;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    for (const auto& file : {music, voice}) {
        DecoderSource probe(file);
        if (!probe.result().ok) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), probe.result().message.c_str());
            return 2;
        }
        std::printf("%s: %d Hz, %d channels\n", file.c_str(), probe.sampleRate(), probe.channels());
    }
    std::vector<double> decoding, musicOnly, musicAndVoice;
    for (int run = 0; run < runs; ++run) {
        decoding.push_back(decodeOnly(music, voice, seconds));
        musicOnly.push_back(mix(music, nullptr, seconds));
        musicAndVoice.push_back(mix(music, &voice, seconds));
    }
    std::printf("%d s of sound at %d Hz stereo, %d runs\n", seconds, Rate, runs);
    report("decoding both files alone", decoding, seconds);
    report("music through the mixer", musicOnly, seconds);
    report("music + narration, mixed", musicAndVoice, seconds);
    return 0;
}
