#include "model/StraightColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every alpha with every channel value, against the integer rule the files
// and the golden pictures were made with; in place, as the readers use it.
TEST(StraightColour, EveryPremultipliedValueUnfoldsAsTheIntegerRule)
{
    std::vector<uint32_t> pixels;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c)
            pixels.push_back((a << 24) | (c << 16) | ((255 - c) << 8) | (c / 2));
    const std::vector<uint32_t> premultiplied = pixels;
    UnfoldPremultiplied(pixels.data(), pixels.data(), pixels.size());
    int wrong = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = premultiplied[i];
        const uint32_t a = p >> 24;
        const auto unfold = [a](uint32_t c) { return a == 0 ? 0u : std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        const uint32_t expected = a == 0 ? 0u
                                         : (a << 24) | (unfold((p >> 16) & 0xFF) << 16) | (unfold((p >> 8) & 0xFF) << 8)
                                               | unfold(p & 0xFF);
        if (pixels[i] != expected && ++wrong <= 5)
            ADD_FAILURE() << std::hex << "premultiplied " << p << ": " << pixels[i] << ", expected " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
