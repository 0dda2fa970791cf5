#pragma once

#include <cstdint>
#include <vector>

// The program's icon made from a drawn frame: the lit Moon cut out on a
// dark disc, transparent around it, as a square RGBA picture.

// The drawing size an icon is made from (the scene's 5:4 world).
constexpr int32_t kMoonIconDrawWidth = 1280;
constexpr int32_t kMoonIconDrawHeight = 1024;

// Cuts the Moon (the box of the bright pixels) out of a frame of the Moon
// alone on a black sky and scales it to `side` x `side`, each output pixel
// the mean of 4 x 4 samples. Empty when the frame shows no Moon.
std::vector<uint8_t> MoonIconFromFrame(const std::vector<uint8_t>& rgba, int32_t width,
                                       int32_t height, int32_t side);
