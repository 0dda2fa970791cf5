#include "scene/frame_damage.h"

#include <algorithm>

bool BoxMeetsAny(const PixelBox& box, const std::vector<PixelBox>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& o) {
        return box.x0 < o.x1 && o.x0 < box.x1 && box.y0 < o.y1 && o.y0 < box.y1;
    });
}

std::vector<PixelBox> DisjointBoxes(const std::vector<PixelBox>& boxes, const PixelBox& clip) {
    std::vector<PixelBox> inside;
    std::vector<int32_t> edges;
    for (const PixelBox& b : boxes) {
        const PixelBox c{std::max(b.x0, clip.x0), std::max(b.y0, clip.y0), std::min(b.x1, clip.x1),
                         std::min(b.y1, clip.y1)};
        if (c.x0 < c.x1 && c.y0 < c.y1) {
            inside.push_back(c);
            edges.push_back(c.y0);
            edges.push_back(c.y1);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Band by band between consecutive edges: the boxes that span the band,
    // their x ranges merged; a range the band below ended with grows upward.
    std::vector<PixelBox> out;
    std::vector<size_t> below;  // indices in `out` of the last band's boxes
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int32_t y0 = edges[k], y1 = edges[k + 1];
        ranges.clear();
        for (const PixelBox& b : inside) {
            if (b.y0 <= y0 && b.y1 >= y1) {
                ranges.emplace_back(b.x0, b.x1);
            }
        }
        std::sort(ranges.begin(), ranges.end());
        std::vector<size_t> band;
        for (size_t r = 0; r < ranges.size();) {
            int32_t x0 = ranges[r].first, x1 = ranges[r].second;
            for (++r; r < ranges.size() && ranges[r].first <= x1; ++r) {
                x1 = std::max(x1, ranges[r].second);
            }
            auto same = std::find_if(below.begin(), below.end(), [&](size_t i) {
                return out[i].x0 == x0 && out[i].x1 == x1 && out[i].y1 == y0;
            });
            if (same != below.end()) {
                out[*same].y1 = y1;
                band.push_back(*same);
            } else {
                out.push_back({x0, y0, x1, y1});
                band.push_back(out.size() - 1);
            }
        }
        below.swap(band);
    }
    return out;
}
