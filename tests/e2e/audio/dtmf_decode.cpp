// Decodes DTMF digits from raw 8-bit unsigned mono samples at 11025 Hz (a
// file, or standard input) with spandsp's receiver, which keeps to the
// timing and frequency limits a telephone exchange applies. Prints the
// digits on one line; with --times, one digit a line with the second of the
// input at which the receiver took it (to 20 ms; the same delay after the
// tone's start for every digit, so differences are the times between tones).
// With --s16 the input is signed 16-bit little-endian samples at 8000 Hz, the
// receiver's own rate, as a telephone line carries them (bench/line.sh).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <spandsp.h>

namespace {

constexpr double InputRate = 11025.0;
constexpr double ReceiverRate = 8000.0;

struct Heard {
    std::string digits;
    std::vector<double> seconds; // of each digit
    double now = 0;              // the input's time at the block being read
};

void collect(void *userData, const char *digits, int length)
{
    auto *heard = static_cast<Heard *>(userData);
    heard->digits.append(digits, std::size_t(length));
    heard->seconds.insert(heard->seconds.end(), std::size_t(length), heard->now);
}

} // namespace

int main(int argc, char **argv)
{
    bool times = false;
    bool s16 = false;
    while (argc > 1 && (std::string(argv[1]) == "--times" || std::string(argv[1]) == "--s16")) {
        (std::string(argv[1]) == "--times" ? times : s16) = true;
        --argc;
        ++argv;
    }
    std::vector<std::uint8_t> input;
    if (argc > 1) {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file) {
            std::cerr << "cannot open " << argv[1] << "\n";
            return 2;
        }
        input.assign(std::istreambuf_iterator<char>(file), {});
    } else {
        input.assign(std::istreambuf_iterator<char>(std::cin), {});
    }

    // The receiver works at 8 kHz: linear interpolation is enough for tones
    // far below the new Nyquist frequency.
    std::vector<std::int16_t> pcm;
    if (s16) {
        for (std::size_t i = 0; i + 1 < input.size(); i += 2)
            pcm.push_back(std::int16_t(std::uint16_t(input[i] | input[i + 1] << 8)));
    } else if (input.size() > 1) {
        const double step = InputRate / ReceiverRate;
        for (double t = 0; t < double(input.size() - 1); t += step) {
            auto i = std::size_t(t);
            double frac = t - double(i);
            double v = (1 - frac) * (input[i] - 128.0) + frac * (input[i + 1] - 128.0);
            pcm.push_back(std::int16_t(std::lround(v * 256)));
        }
    }
    // Trailing silence lets the receiver finish a digit that ends the input.
    pcm.insert(pcm.end(), 800, 0);

    Heard heard;
    dtmf_rx_state_t *rx = dtmf_rx_init(nullptr, collect, &heard);
    if (rx == nullptr)
        return 2;
    for (std::size_t at = 0; at < pcm.size(); at += 160) {
        int n = int(std::min<std::size_t>(160, pcm.size() - at));
        heard.now = double(at + std::size_t(n)) / ReceiverRate;
        dtmf_rx(rx, pcm.data() + at, n);
    }
    dtmf_rx_free(rx);
    if (!times) {
        std::cout << heard.digits << "\n";
        return 0;
    }
    for (std::size_t i = 0; i < heard.digits.size(); ++i)
        std::printf("%c %.3f\n", heard.digits[i], heard.seconds[i]);
    return 0;
}
