#pragma once

// The program's icon (the Moon on a dark disc), embedded at build time at a
// few sizes: for window icons (_NET_WM_ICON, GTK's default icon) and the
// installer's logo.

#include <cstdint>
#include <string>
#include <vector>

struct AppIconPng {
    int side;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const AppIconPng appIconPngs[];
extern const int appIconPngCount;

// The PNG file of the icon at `side` pixels, or "" when none is embedded.
std::string AppIconPngFile(int side);

// The icon at `side` pixels as RGBA rows from the top (straight alpha).
// Empty when there is none at that size.
std::vector<uint8_t> AppIconRgba(int side);

// Every embedded size in the layout of _NET_WM_ICON: width, height, then
// ARGB pixels, one per element, size after size.
std::vector<unsigned long> AppIconWindowProperty();
