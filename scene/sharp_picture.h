#pragma once

#include <cstdint>
#include <string>

// The picture the full-screen Moon is drawn from on large screens. The large
// picture becomes a texture of 512 texels over the near side's 180 degrees,
// so at the disc's centre one texel spans pi R / 512 pixels for a disc of
// radius R: 2.4 at 1280 x 1024, 2.5 at 1920 x 1080, 5.1 at 3840 x 2160. The
// sharp picture (moon_4096x2048.bmp, the map at its own resolution) becomes
// one of twice that detail; it is taken where the large picture's texel
// would span more than 4 pixels.

// The disc's radius, pixels, beyond which the sharp picture is taken.
inline constexpr double kSharpPictureRadius = 4.0 * 512.0 / 3.14159265358979323846;  // 652

// `large`, or the sharp picture in the same folder when `large` is the
// installed large picture (named moon_2048x1024.bmp: a picture of the
// user's own is always kept), the sharp one can be read, and the Moon of a
// picture whose shorter side is `shorterSide` pixels (radius 38.25 % of it)
// is larger than kSharpPictureRadius.
std::string FullScreenMoonPicture(const std::string& large, int32_t shorterSide);

// The shorter side, pixels, of the largest picture the window shows: of
// the monitors' viewports where there are several, else of the GL viewport.
int32_t LargestPictureShorterSide();
