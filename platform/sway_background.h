#pragma once

// sway's (and its IPC's other speakers') wallpaper and outputs, over the
// IPC socket named by SWAYSOCK: `output NAME bg FILE fill` and get_outputs.

#include <string>
#include <vector>

#include "platform/desktop_background.h"

// The active outputs: name, position and size in pixels of the current mode.
// Returns 1, or 0 with what failed.
int SwayGetOutputs(std::vector<BackgroundPicture>* outputs, std::string* error);

// Gives each output its picture. Returns 1, or 0 with what failed.
int SwaySetBackground(const std::vector<BackgroundPicture>& pictures, std::string* error);

// The sway command that sets one output's picture, the file quoted as sway
// reads it.
std::string SwayBackgroundCommand(const BackgroundPicture& picture);
