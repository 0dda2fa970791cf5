// nocturo-snapshot: draws frames of the scene without a display and writes
// the last one as a PNG. See docs/scene.md.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/moon_icon.h"
#include "tools/png_file.h"
#include "tools/snapshot.h"
#include "tools/snapshot_options.h"

int main(int argc, char** argv) {
    SnapshotOptions options;
    std::string error;
    // A result other than 1 means a bad command line: the error text is printed as it is and the
    // status is 2, against 1 for failures in drawing or writing.
    if (ParseSnapshotOptions(argc, argv, options, error) != 1) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", SnapshotUsage(), SnapshotHelp());
        return 0;
    }
    if (options.version) {
        std::printf("nocturo-snapshot (Nocturo) %s\n", NOCTURO_VERSION);
        return 0;
    }
    std::vector<uint8_t> rgba;
    if (options.icon) {
        // The Moon alone, drawn at the full size and then cut out and scaled.
        SnapshotOptions drawn = options;
        drawn.width = kMoonIconDrawWidth;
        drawn.height = kMoonIconDrawHeight;
        drawn.noStars = true;
        drawn.noText = true;
        std::vector<uint8_t> frame;
        if (RunSnapshot(drawn, frame, error) != 1) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // Scaled to options.width. An empty result means no Moon was found in the frame.
        rgba = MoonIconFromFrame(frame, drawn.width, drawn.height, options.width);
        if (rgba.empty()) {
            std::fprintf(stderr, "nocturo-snapshot: no Moon in the frame to make an icon of\n");
            return 1;
        }
        // The icon keeps its alpha channel, while the plain frame below is written without it.
        if (WritePngFileWithAlpha(options.output, options.width, options.height, rgba) != 1) {
            std::fprintf(stderr, "nocturo-snapshot: cannot write %s\n", options.output.c_str());
            return 1;
        }
        return 0;
    }
    if (RunSnapshot(options, rgba, error) != 1) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (WritePngFile(options.output, options.width, options.height, rgba) != 1) {
        std::fprintf(stderr, "nocturo-snapshot: cannot write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
