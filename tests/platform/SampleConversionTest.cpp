#include "platform/SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::int16_t sampleAt(const std::vector<std::byte> &wide, std::size_t i)
{
    return std::int16_t(std::uint16_t(wide[2 * i]) | std::uint16_t(wide[2 * i + 1]) << 8);
}

// Unsigned 8-bit midpoint is silence; the ends reach the 16-bit ends less
// the low byte, and the order of samples is kept.
TEST(SampleConversion, WidensUnsignedBytesAroundSilence)
{
    const struct {
        std::uint8_t in;
        std::int16_t out;
    } cases[] = {{0x80, 0}, {0x00, -32768}, {0xFF, 32512}, {0x81, 256}, {0x7F, -256}};
    std::vector<std::byte> narrow;
    for (const auto &c : cases)
        narrow.push_back(std::byte(c.in));
    const std::vector<std::byte> wide = widenTo16(narrow);
    ASSERT_EQ(wide.size(), 2 * narrow.size());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(sampleAt(wide, i), cases[i].out) << "input " << int(cases[i].in);
    EXPECT_TRUE(widenTo16({}).empty());
}

} // namespace
