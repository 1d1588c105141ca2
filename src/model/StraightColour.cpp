#include "model/StraightColour.h"

#include <algorithm>

void UnfoldPremultiplied(const uint32_t* from, uint32_t* to, size_t count)
{
    // (c x 255 + a / 2) / a is 255 c / a rounded half up. In single
    // precision c x (255 / a) is within 2^-15 of the true value, which is
    // either exactly k + 1/2 or at least 1 / 510 away from it; adding
    // 1/2 + 1/2048 and truncating therefore gives the same integer.
    // Signed integers, no branches and no integer divisions: the loop is
    // vectorised, and a render to files reads every frame back through it.
    for (size_t i = 0; i < count; ++i) {
        const auto p = static_cast<int32_t>(from[i] & 0x00FFFFFFu);
        const auto a = static_cast<int32_t>(from[i] >> 24);
        const float scale = a == 0 ? 0.0f : 255.0f / static_cast<float>(a);
        const auto unfold = [scale](int32_t c) {
            return std::min<int32_t>(255, static_cast<int32_t>(static_cast<float>(c) * scale + (0.5f + 1.0f / 2048)));
        };
        to[i] = (static_cast<uint32_t>(a) << 24)
                | static_cast<uint32_t>(unfold((p >> 16) & 0xFF) << 16 | unfold((p >> 8) & 0xFF) << 8 | unfold(p & 0xFF));
    }
}
