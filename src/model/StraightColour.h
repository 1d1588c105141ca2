#pragma once

#include <cstddef>
#include <cstdint>

// Premultiplied B,G,R,A texels to straight colour: each channel
// (c x 255 + a / 2) / a, at most 255; alpha 0 gives transparent black.
// from and to may be the same buffer.
void UnfoldPremultiplied(const uint32_t* from, uint32_t* to, size_t count);
