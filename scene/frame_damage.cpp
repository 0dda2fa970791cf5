/*
 * Box arithmetic for damaged regions, where a box covers x0..x1 and y0..y1 with the upper ends
 * excluded. BoxMinus cuts holes out of a box. DisjointBoxes turns overlapping boxes into
 * non-overlapping bands within a clip. MergedBoxes trades extra covered pixels for fewer boxes
 * until at most the capacity remains.
 */
#include "scene/frame_damage.h"

#include <algorithm>

PixelBox BoxOverlap(const PixelBox& a, const PixelBox& b) {
    // The result is inverted when the boxes miss each other, and BoxEmpty detects that.
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool BoxEmpty(const PixelBox& box) {
    return box.x0 >= box.x1 || box.y0 >= box.y1;
}

bool BoxMeetsAny(const PixelBox& box, const std::vector<PixelBox>& boxes) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const PixelBox& o) { return !BoxEmpty(BoxOverlap(box, o)); });
}

std::vector<PixelBox> BoxMinus(const PixelBox& box, const std::vector<PixelBox>& holes) {
    std::vector<PixelBox> parts, next;
    if (!BoxEmpty(box)) {
        parts.push_back(box);
    }
    // Each hole is applied to every piece left by the holes before it; a piece the hole misses
    // passes through whole.
    for (const PixelBox& h : holes) {
        next.clear();
        for (const PixelBox& p : parts) {
            const PixelBox cut = BoxOverlap(p, h);
            if (BoxEmpty(cut)) {
                next.push_back(p);
                continue;
            }
            // Below and above the hole across the whole part, then left and
            // right of it beside the hole.
            const PixelBox pieces[4] = {{p.x0, p.y0, p.x1, cut.y0},
                                        {p.x0, cut.y1, p.x1, p.y1},
                                        {p.x0, cut.y0, cut.x0, cut.y1},
                                        {cut.x1, cut.y0, p.x1, cut.y1}};
            // Example: box (0,0,10,10) minus hole (3,3,6,6) leaves (0,0,10,3), (0,6,10,10),
            // (0,3,3,6) and (6,3,10,6), which do not overlap.
            for (const PixelBox& piece : pieces) {
                if (!BoxEmpty(piece)) {
                    next.push_back(piece);
                }
            }
        }
        parts.swap(next);
    }
    return parts;
}

namespace {

// The boxes' parts within the clip; empty ones left out.
std::vector<PixelBox> Clipped(const std::vector<PixelBox>& boxes, const PixelBox& clip) {
    std::vector<PixelBox> out;
    for (const PixelBox& b : boxes) {
        const PixelBox c = BoxOverlap(b, clip);
        if (!BoxEmpty(c)) {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::vector<PixelBox> DisjointBoxes(const std::vector<PixelBox>& boxes, const PixelBox& clip) {
    std::vector<PixelBox> inside;
    // Every clipped box adds its top and bottom edge. Because the bands are cut at all of these
    // edges, a box either spans a band fully or misses it.
    std::vector<int32_t> edges;
    for (const PixelBox& c : Clipped(boxes, clip)) {
        inside.push_back(c);
        edges.push_back(c.y0);
        edges.push_back(c.y1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

    // Band by band between consecutive edges: the boxes that span the band,
    // their x ranges merged; a range the band below ended with grows upward.
    std::vector<PixelBox> out;
    std::vector<size_t> below;  // indices in `out` of the last band's boxes
    std::vector<std::pair<int32_t, int32_t>> ranges;
    // Example: (0,0,4,4) and (2,2,6,6) give edges 0, 2, 4 and 6, and so the bands yield (0,0,4,2),
    // then the merged (0,2,6,4), then (2,4,6,6).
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
            // Touching ranges merge too, since the test is first <= x1: (0,5) and (5,8) become
            // (0,8).
            for (++r; r < ranges.size() && ranges[r].first <= x1; ++r) {
                x1 = std::max(x1, ranges[r].second);
            }
            // A range extends a box from the band just below only when x0 and x1 match and that
            // box ends at y0. Only the previous band's boxes are candidates, so a band with no
            // boxes ends them all.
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

namespace {

int64_t Area(const PixelBox& b) {
    return static_cast<int64_t>(b.x1 - b.x0) * static_cast<int64_t>(b.y1 - b.y0);
}

PixelBox Bounds(const PixelBox& a, const PixelBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The pixels the bounding box of two boxes adds to their areas.
int64_t Waste(const PixelBox& a, const PixelBox& b) {
    // Example: (0,0,2,2) and (3,0,5,2) have bounds (0,0,5,2) of area 10, so the waste is 10−4−4 =
    // 2. A box inside another gives negative waste.
    return Area(Bounds(a, b)) - Area(a) - Area(b);
}

}  // namespace

std::vector<PixelBox> MergedBoxes(const std::vector<PixelBox>& boxes, const PixelBox& clip,
                                  int capacity, int64_t slack) {
    // First pass: any pair whose bounding box adds at most `slack` pixels is merged, so a box
    // inside another always merges when slack ≥ 0. After a merge, the scan for j restarts at i+1
    // because the grown box may now reach boxes already passed.
    std::vector<PixelBox> out = Clipped(boxes, clip);
    // Neighbours that cost little are merged first.
    for (size_t i = 0; i < out.size(); ++i) {
        for (size_t j = i + 1; j < out.size();) {
            if (Waste(out[i], out[j]) <= slack) {
                out[i] = Bounds(out[i], out[j]);
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
                j = i + 1;  // the grown box may now reach others
            } else {
                ++j;
            }
        }
    }
    // Then the cheapest pairs, until few enough remain.
    const size_t most = static_cast<size_t>(std::max(capacity, 1));
    while (out.size() > most) {
        // Each round merges the pair with the least waste, and ties go to the first pair found.
        // There are always at least two boxes here, because out.size() > most ≥ 1.
        size_t bi = 0, bj = 1;
        int64_t best = Waste(out[0], out[1]);
        for (size_t i = 0; i < out.size(); ++i) {
            for (size_t j = i + 1; j < out.size(); ++j) {
                const int64_t w = Waste(out[i], out[j]);
                if (w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
            }
        }
        out[bi] = Bounds(out[bi], out[bj]);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return out;
}
