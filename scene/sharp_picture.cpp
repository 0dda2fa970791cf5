/*
 * Chooses between the large and the sharp Moon picture by the size of the largest picture the
 * window shows.
 */
#include "scene/sharp_picture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>

#include "settings/data_files.h"
#include "shell/saver_api.h"

std::string FullScreenMoonPicture(const std::string& large, int32_t shorterSide) {
    constexpr double kMoonShare = 0.3825;  // the Moon's radius on the shorter side
    const std::string name = kDataLargeMoonPicture;
    const size_t slash = large.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : large.substr(0, slash + 1);
    // 1920 x 1080 gives 0.3825 * 1080 = 413, below 652, so the large picture stays. 3840 x 2160
    // gives 826, so the sharp one is taken if it is readable. The name test requires the file name
    // after the folder to match exactly.
    if (!(kMoonShare * shorterSide > kSharpPictureRadius) ||
        large.compare(folder.size(), std::string::npos, name) != 0) {
        return large;
    }
    const std::string sharp = folder + kDataSharpMoonPicture;
    return access(sharp.c_str(), R_OK) == 0 ? sharp : large;
}

int32_t LargestPictureShorterSide() {
    SaverViewport viewports[kSaverMaxViewports];
    const int count = SaverGetViewports(viewports, kSaverMaxViewports);
    int32_t side = 0;
    for (int i = 0; i < count; ++i) {
        side = std::max(side, std::min(viewports[i].width, viewports[i].height));
    }
    // With no monitor viewports reported, the current GL viewport is used instead.
    if (count <= 0) {
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        side = std::min(viewport[2], viewport[3]);
    }
    return side;
}
