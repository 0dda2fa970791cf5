#pragma once

// XFCE's wallpaper: the xfce4-desktop channel of xfconf, over D-Bus
// (org.xfce.Xfconf). Each monitor and workspace has its own
// /backdrop/screen0/monitorNAME/workspaceN/last-image.

#include <string>

#include "platform/desktop_background.h"

// Sets every monitor's picture on each of its workspaces the channel knows
// (workspace 0 of each monitor when it knows none), zoomed to fill. A
// monitor the channel names that is not among the pictures gets the first
// picture. Fills `previous` with the values replaced. Returns 1, or 0 with
// what failed in `error`.
int XfconfSetBackground(const std::vector<BackgroundPicture>& pictures,
                        BackgroundSettings* previous, std::string* error);

// Gives each recorded property its value back where it still names one of
// the pictures in `pictureFolder`. Returns 1, or 0 with what failed.
int XfconfRestoreBackground(const BackgroundSettings& previous, const std::string& pictureFolder,
                            std::string* error);
