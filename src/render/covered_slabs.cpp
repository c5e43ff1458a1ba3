#include "render/covered_slabs.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>

namespace cs::render {

namespace {

// Cells across and up the window at most: a larger window gets larger cells.
constexpr int kMaxColumns = 128;
constexpr int kMaxRows = 48;
using RowBits = std::bitset<kMaxColumns>;
// Rows a band of rectangles spans at most (fewer bands to weigh; taller ones rarely pay).
constexpr int kMaxBand = 8;

// A box standing this far clear above the plane still hides it, well inside its footprint.
constexpr double kMaxGap = 0.05;
// Narrower boxes wholly cover too few cells to be worth looking up.
constexpr double kNarrowest = 2;
// Depth steps of a 24-bit depth buffer a box must stand in front of the plane by, at the least.
constexpr double kDepthSteps = 8.0 / (1 << 24);

// The index k with v[k] <= x < v[k + 1], walked to from `k` (neighbouring cells look up
// neighbouring values); x must lie in [v.front(), v.back()].
std::size_t below(const std::vector<double>& v, double x, std::size_t& k) {
    while (k + 1 < v.size() && v[k + 1] <= x) ++k;
    while (k > 0 && v[k] > x) --k;
    return k;
}
// The first index k with v[k] >= x, walked to from `k`.
std::size_t atOrAbove(const std::vector<double>& v, double x, std::size_t& k) {
    while (k < v.size() && v[k] < x) ++k;
    while (k > 0 && v[k - 1] >= x) --k;
    return k;
}

}  // namespace

CoveredCells::CoveredCells(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward, float nearPlane,
                           float farPlane, int width, int height)
    : viewProj_(viewProj),
      eye_(eye),
      near_(nearPlane),
      far_(farPlane),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)) {
    const int across = (width_ + 16 * kMaxColumns - 1) / (16 * kMaxColumns);
    const int up = (height_ + 16 * kMaxRows - 1) / (16 * kMaxRows);
    cell_ = 16 * std::max({1, across, up});
    cols_ = (width_ + cell_ - 1) / cell_;
    rows_ = (height_ + cell_ - 1) / cell_;
    if (cols_ == 0 || rows_ == 0) return;
    const glm::dmat4 inv = glm::inverse(glm::dmat4(viewProj));
    const glm::dvec3 fwd = glm::normalize(glm::dvec3(forward));
    rays_.resize(static_cast<std::size_t>(cols_ + 1) * static_cast<std::size_t>(rows_ + 1));
    for (int gy = 0; gy <= rows_; ++gy)
        for (int gx = 0; gx <= cols_; ++gx) {
            const double x = 2.0 * std::min(gx * cell_, width_) / width_ - 1;
            const double y = 2.0 * std::min(gy * cell_, height_) / height_ - 1;
            const glm::dvec4 a = inv * glm::dvec4(x, y, -1, 1), b = inv * glm::dvec4(x, y, 1, 1);
            const glm::dvec3 ray = glm::normalize(glm::dvec3(b) / b.w - glm::dvec3(a) / a.w);
            rays_[static_cast<std::size_t>(gy * (cols_ + 1) + gx)] = ray;
            cosMin_ = std::min(cosMin_, glm::dot(ray, fwd));
        }
}

long CoveredCells::cellPixels(int col, int row) const {
    return static_cast<long>(std::min((col + 1) * cell_, width_) - col * cell_) *
           (std::min((row + 1) * cell_, height_) - row * cell_);
}

CellMask CoveredCells::covered(float planeY, const std::vector<SlabCover>& covers) const {
    CellMask all = none();
    std::fill(all.begin(), all.end(), 1);
    return covered(planeY, covers, all);
}

CellMask CoveredCells::covered(float planeY, const std::vector<SlabCover>& covers, const CellMask& where) const {
    CellMask out = none();
    if (where.size() != out.size()) return out;
    const double y = planeY, h = eye_.y - y;
    if (h < 0.05 || cosMin_ < 0.05 || out.empty()) return out;
    // Eye-space depth one depth step spans at distance d: steps * d^2 / near, the most a ray's
    // length can exceed it by being slanted taken in.
    const double stepPerMetre2 = kDepthSteps / (near_ * cosMin_);

    struct Rect {
        double x0, z0, x1, z1;
    };
    std::vector<Rect> rects;
    for (const SlabCover& c : covers) {
        if (c.top <= y + 1e-4 || c.bottom > y + kMaxGap) continue;
        if (c.hi.x - c.lo.x < kNarrowest || c.hi.y - c.lo.y < kNarrowest) continue;
        // The eye well outside the box, so that the near plane cuts away none of the front faces
        // a ray in the window meets it by.
        const glm::dvec3 lo(c.lo.x, c.bottom, c.lo.y), hi(c.hi.x, c.top, c.hi.y);
        const glm::dvec3 outside = glm::max(glm::max(lo - eye_, eye_ - hi), glm::dvec3(0));
        if (glm::length(outside) * cosMin_ < 1.5 * near_ + 0.01) continue;
        // Where a ray meets the plane inside the footprint it passes through the box's top (or
        // a side) first. Through the top, the box stands in front by (top - y) / h of the ray's
        // length, which must come to some depth steps: out to where that holds, a square about
        // the eye inside that circle.
        const double reach = (c.top - y) / (h * stepPerMetre2);
        if (reach <= h) continue;
        const double half = std::sqrt(reach * reach - h * h) / std::sqrt(2.0);
        Rect r{std::max(lo.x, eye_.x - half), std::max(lo.z, eye_.z - half), std::min(hi.x, eye_.x + half),
               std::min(hi.z, eye_.z + half)};
        // Standing clear above the plane, a slanted ray can pass under its edge: by the gap times
        // the ray's run over its fall at the farthest.
        double farthest = 0;
        for (const glm::dvec2 corner : {glm::dvec2(r.x0, r.z0), glm::dvec2(r.x0, r.z1), glm::dvec2(r.x1, r.z0),
                                        glm::dvec2(r.x1, r.z1)})
            farthest = std::max(farthest, glm::length(glm::dvec3(corner.x, y, corner.y) - eye_));
        const double inset = std::max(0.0, c.bottom - y) * farthest / h;
        r = {r.x0 + inset, r.z0 + inset, r.x1 - inset, r.z1 - inset};
        if (r.x0 < r.x1 && r.z0 < r.z1) rects.push_back(r);
    }
    if (rects.empty()) return out;

    // The covers' union on the grid of their edges, as a running count of the grid cells it
    // leaves uncovered, so any span of grid cells is checked in four look-ups.
    std::vector<double> xs, zs;
    for (const Rect& r : rects) {
        xs.insert(xs.end(), {r.x0, r.x1});
        zs.insert(zs.end(), {r.z0, r.z1});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(zs.begin(), zs.end());
    zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
    const std::size_t nx = xs.size(), nz = zs.size();
    std::vector<int> count(nx * nz, 0);  // +1/-1 at the rectangles' corners, then summed
    for (const Rect& r : rects) {
        const std::size_t i0 = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), r.x0) - xs.begin());
        const std::size_t i1 = static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), r.x1) - xs.begin());
        const std::size_t j0 = static_cast<std::size_t>(std::lower_bound(zs.begin(), zs.end(), r.z0) - zs.begin());
        const std::size_t j1 = static_cast<std::size_t>(std::lower_bound(zs.begin(), zs.end(), r.z1) - zs.begin());
        ++count[i0 * nz + j0];
        --count[i1 * nz + j0];
        --count[i0 * nz + j1];
        ++count[i1 * nz + j1];
    }
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < nz; ++j) {
            if (i > 0) count[i * nz + j] += count[(i - 1) * nz + j];
            if (j > 0) count[i * nz + j] += count[i * nz + j - 1];
            if (i > 0 && j > 0) count[i * nz + j] -= count[(i - 1) * nz + j - 1];
        }
    // uncovered[i][j]: the grid cells [0, i) x [0, j) no rectangle covers.
    std::vector<int> uncovered(nx * nz, 0);
    for (std::size_t i = 1; i < nx; ++i)
        for (std::size_t j = 1; j < nz; ++j)
            uncovered[i * nz + j] = uncovered[(i - 1) * nz + j] + uncovered[i * nz + j - 1] -
                                    uncovered[(i - 1) * nz + j - 1] + (count[(i - 1) * nz + j - 1] == 0);

    // Where each corner ray meets the plane, and how far along it.
    struct Hit {
        glm::dvec2 at;
        double distance;
        bool ok;
    };
    std::vector<Hit> hits(rays_.size());
    for (std::size_t k = 0; k < rays_.size(); ++k) {
        const glm::dvec3& r = rays_[k];
        Hit& hit = hits[k];
        hit.ok = r.y < -1e-9;
        if (!hit.ok) continue;
        hit.distance = -h / r.y;
        hit.ok = hit.distance < 2 * far_;
        const glm::dvec3 p = eye_ + r * hit.distance;
        hit.at = {p.x, p.z};
    }
    std::size_t hx0 = 0, hx1 = 0, hz0 = 0, hz1 = 0;
    for (int cy = 0; cy < rows_; ++cy)
        for (int cx = 0; cx < cols_; ++cx) {
            if (!where[static_cast<std::size_t>(cy * cols_ + cx)]) continue;
            const std::size_t k = static_cast<std::size_t>(cy * (cols_ + 1) + cx);
            const Hit* corner[4] = {&hits[k], &hits[k + 1], &hits[k + static_cast<std::size_t>(cols_) + 1],
                                    &hits[k + static_cast<std::size_t>(cols_) + 2]};
            if (!corner[0]->ok || !corner[1]->ok || !corner[2]->ok || !corner[3]->ok) continue;
            glm::dvec2 lo = corner[0]->at, hi = corner[0]->at;
            double distance = 0;
            for (const Hit* c : corner) {
                lo = glm::min(lo, c->at);
                hi = glm::max(hi, c->at);
                distance = std::max(distance, c->distance);
            }
            // Clear of the union's edges by more than the depth steps there: where a ray enters
            // a box by its side the box stands in front by at least that.
            const double margin = 0.02 + stepPerMetre2 * distance * distance;
            lo -= margin;
            hi += margin;
            if (lo.x < xs.front() || hi.x > xs.back() || lo.y < zs.front() || hi.y > zs.back()) continue;
            const std::size_t i0 = below(xs, lo.x, hx0), i1 = atOrAbove(xs, hi.x, hx1);
            const std::size_t j0 = below(zs, lo.y, hz0), j1 = atOrAbove(zs, hi.y, hz1);
            const int gaps = uncovered[i1 * nz + j1] - uncovered[i0 * nz + j1] - uncovered[i1 * nz + j0] +
                             uncovered[i0 * nz + j0];
            out[static_cast<std::size_t>(cy * cols_ + cx)] = gaps == 0;
        }
    return out;
}

void CoveredCells::markDrawn(const glm::mat4& model, CellMask& cells) const {
    if (cells.size() != static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_) || cells.empty()) return;
    // The unit cube's corners in clip space; where an edge crosses the near plane, the crossing.
    glm::vec4 c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = viewProj_ * model * glm::vec4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1);
    glm::vec2 lo(1e30f), hi(-1e30f);
    bool any = false;
    auto add = [&](const glm::vec4& p) {
        const glm::vec2 ndc = glm::vec2(p) / std::max(p.w, 1e-6f);
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
        any = true;
    };
    auto front = [](const glm::vec4& p) { return p.z + p.w; };  // >= 0 in front of the near plane
    for (int i = 0; i < 8; ++i) {
        if (front(c[i]) >= 0) add(c[i]);
        for (int axis : {1, 2, 4}) {
            const int j = i ^ axis;
            if (j < i) continue;
            const float a = front(c[i]), b = front(c[j]);
            if ((a >= 0) != (b >= 0)) add(c[i] + (c[j] - c[i]) * (a / (a - b)));
        }
    }
    if (!any) return;
    // Window pixels, a pixel of margin for rounding, to cells.
    const float x0 = (lo.x + 1) * 0.5f * static_cast<float>(width_) - 1, x1 = (hi.x + 1) * 0.5f * static_cast<float>(width_) + 1;
    const float y0 = (lo.y + 1) * 0.5f * static_cast<float>(height_) - 1, y1 = (hi.y + 1) * 0.5f * static_cast<float>(height_) + 1;
    if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(width_) || y0 > static_cast<float>(height_)) return;
    const float last = static_cast<float>(std::max(cols_, rows_));
    const int c0 = static_cast<int>(std::clamp(std::floor(x0 / static_cast<float>(cell_)), 0.f, last));
    const int c1 = std::min(cols_, static_cast<int>(std::clamp(std::floor(x1 / static_cast<float>(cell_)), 0.f, last)) + 1);
    const int r0 = static_cast<int>(std::clamp(std::floor(y0 / static_cast<float>(cell_)), 0.f, last));
    const int r1 = std::min(rows_, static_cast<int>(std::clamp(std::floor(y1 / static_cast<float>(cell_)), 0.f, last)) + 1);
    for (int r = r0; r < r1; ++r)
        for (int col = c0; col < c1; ++col) cells[static_cast<std::size_t>(r * cols_ + col)] = 1;
}

void CoveredCells::markOccluded(const glm::mat4& model, float planeY, CellMask& cells) const {
    if (cells.size() != static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_) || cells.empty()) return;
    const double h = eye_.y - planeY;
    if (h < 0.05 || cosMin_ < 0.05) return;
    // Where a ray meets the box at height p over the plane, the plane lies p / h of the ray's
    // length further on; that must come to some depth steps out to the far plane.
    const double stepPerMetre2 = kDepthSteps / (near_ * cosMin_);
    const double lift = 0.02 + stepPerMetre2 * (far_ / cosMin_) * h;
    const glm::dvec3 ax(model[0]), ay(model[1]), az(model[2]), centre(model[3]);
    glm::dvec3 lo = centre - 0.5 * ay, up = ay;
    const double lowest = centre.y - 0.5 * (std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y));
    if (lowest < planeY + lift) {
        // Upright, it counts from planeY + lift up.
        const double eps = 1e-5 * (glm::length(ax) + glm::length(ay) + glm::length(az));
        if (std::abs(ax.y) > eps || std::abs(az.y) > eps || ay.y <= 0 || std::abs(ay.x) > eps || std::abs(ay.z) > eps)
            return;
        const double top = centre.y + 0.5 * ay.y, floor = planeY + lift;
        if (top - floor < 0.05) return;
        lo = glm::dvec3(centre.x, floor, centre.z);
        up = glm::dvec3(0, top - floor, 0);
    }
    glm::dvec2 p[8];
    const glm::dmat4 vp(viewProj_);
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 w = lo + (i & 1 ? 0.5 : -0.5) * ax + (i & 2 ? 1.0 : 0.0) * up + (i & 4 ? 0.5 : -0.5) * az;
        const glm::dvec4 c = vp * glm::dvec4(w, 1);
        if (c.w < 1.5 * near_) return;  // the near plane would cut it open
        p[i] = {(c.x / c.w + 1) * 0.5 * width_, (c.y / c.w + 1) * 0.5 * height_};
    }
    // Its outline: the convex hull of the corners, counter-clockwise.
    std::sort(p, p + 8, [](const glm::dvec2& a, const glm::dvec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    glm::dvec2 hull[16];
    int n = 0;
    auto cross = [](const glm::dvec2& o, const glm::dvec2& a, const glm::dvec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    for (int i = 0; i < 8; ++i) {
        while (n >= 2 && cross(hull[n - 2], hull[n - 1], p[i]) <= 0) --n;
        hull[n++] = p[i];
    }
    for (int i = 6, low = n + 1; i >= 0; --i) {
        while (n >= low && cross(hull[n - 2], hull[n - 1], p[i]) <= 0) --n;
        hull[n++] = p[i];
    }
    --n;
    if (n < 3) return;
    double yMin = hull[0].y, yMax = hull[0].y;
    for (int i = 1; i < n; ++i) {
        yMin = std::min(yMin, hull[i].y);
        yMax = std::max(yMax, hull[i].y);
    }
    // The outline's span across at height y.
    auto span = [&](double y, double& left, double& right) {
        left = 1e30;
        right = -1e30;
        for (int i = 0; i < n; ++i) {
            const glm::dvec2 &a = hull[i], &b = hull[(i + 1) % n];
            if ((a.y > y) == (b.y > y)) continue;
            const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    };
    // A row of cells lies inside where both its edges do (the outline is convex), a pixel clear.
    constexpr double kMargin = 1;
    for (int r = 0; r < rows_; ++r) {
        const double y0 = r * cell_ - kMargin, y1 = std::min((r + 1) * cell_, height_) + kMargin;
        if (y0 <= yMin || y1 >= yMax) continue;
        double l0, r0, l1, r1;
        span(y0, l0, r0);
        span(y1, l1, r1);
        const double left = std::max(l0, l1) + kMargin, right = std::min(r0, r1) - kMargin;
        for (int c = std::max(0, static_cast<int>(std::ceil(left / cell_))); c < cols_; ++c) {
            if (std::min((c + 1) * cell_, width_) > right) break;
            cells[static_cast<std::size_t>(r * cols_ + c)] = 1;
        }
    }
}

bool CoveredCells::rectangles(const CellMask& covered, const CellMask& drawn, long drawCost,
                              std::vector<glm::ivec4>& rects, long& leftOut) const {
    leftOut = 0;
    const std::size_t n = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    if (n == 0 || covered.size() != n || drawn.size() != n) return false;
    // Per row: the cells the layer must be drawn in, and those it draws in under cover; the
    // rows it draws in at all.
    std::vector<RowBits> need(static_cast<std::size_t>(rows_)), blocked(static_cast<std::size_t>(rows_));
    std::vector<long> across(static_cast<std::size_t>(cols_));
    for (int c = 0; c < cols_; ++c) across[static_cast<std::size_t>(c)] = std::min((c + 1) * cell_, width_) - c * cell_;
    long blockedPixels = 0;
    int low = rows_, high = 0;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            const std::size_t i = static_cast<std::size_t>(r * cols_ + c);
            if (!drawn[i]) continue;
            low = std::min(low, r);
            high = std::max(high, r + 1);
            if (covered[i]) {
                blocked[static_cast<std::size_t>(r)].set(static_cast<std::size_t>(c));
                blockedPixels += cellPixels(c, r);
            } else {
                need[static_cast<std::size_t>(r)].set(static_cast<std::size_t>(c));
            }
        }
    if (blockedPixels == 0) return false;

    // Bands of whole rows; in each, runs of the columns some row needs, a gap between two runs
    // bridged when the covered pixels in it cost less than a draw. The bands that cost least,
    // counting the covered pixels drawn all the same and a draw a run.
    struct Band {
        RowBits must;
        std::array<long, kMaxColumns> cost{};  // covered pixels a column takes in
    };
    auto walk = [&](const Band& b, auto&& onRun) {  // calls onRun(first, end) for each run; returns the cost
        long total = 0, gap = 0;
        int start = -1, end = -1;
        if (b.must.none()) return total;
        int last = cols_ - 1;
        while (!b.must.test(static_cast<std::size_t>(last))) --last;
        for (int c = static_cast<int>(b.must._Find_first()); c <= last; ++c) {
            if (b.must.test(static_cast<std::size_t>(c))) {
                if (start < 0) {
                    start = c;
                } else if (end < c && gap >= drawCost) {
                    onRun(start, end);
                    total += drawCost;
                    start = c;
                } else {
                    total += gap;
                }
                gap = 0;
                end = c + 1;
                total += b.cost[static_cast<std::size_t>(c)];
            } else if (start >= 0) {
                gap += b.cost[static_cast<std::size_t>(c)];
            }
        }
        if (start >= 0) {
            onRun(start, end);
            total += drawCost;
        }
        return total;
    };
    auto addRow = [&](Band& b, int r) {
        b.must |= need[static_cast<std::size_t>(r)];
        const RowBits& row = blocked[static_cast<std::size_t>(r)];
        const long up = std::min((r + 1) * cell_, height_) - r * cell_;
        for (std::size_t c = row._Find_first(); c < row.size(); c = row._Find_next(c)) b.cost[c] += across[c] * up;
    };
    // Over the rows the layer draws in: [low, high).
    std::vector<long> best(static_cast<std::size_t>(rows_) + 1, 0);
    std::vector<int> from(static_cast<std::size_t>(rows_) + 1, low);
    for (int i = low + 1; i <= high; ++i) {
        Band band;
        best[static_cast<std::size_t>(i)] = -1;
        for (int j = i - 1; j >= std::max(low, i - kMaxBand); --j) {
            addRow(band, j);
            const long cost = best[static_cast<std::size_t>(j)] + walk(band, [](int, int) {});
            if (best[static_cast<std::size_t>(i)] < 0 || cost < best[static_cast<std::size_t>(i)]) {
                best[static_cast<std::size_t>(i)] = cost;
                from[static_cast<std::size_t>(i)] = j;
            }
        }
    }
    if (best[static_cast<std::size_t>(high)] >= blockedPixels + drawCost) return false;

    rects.clear();
    long drawnBlocked = best[static_cast<std::size_t>(high)];
    for (int i = high; i > low; i = from[static_cast<std::size_t>(i)]) {
        const int j = from[static_cast<std::size_t>(i)];
        Band band;
        for (int r = j; r < i; ++r) addRow(band, r);
        walk(band, [&](int first, int end) {
            rects.push_back({first * cell_, j * cell_, std::min(end * cell_, width_), std::min(i * cell_, height_)});
        });
    }
    drawnBlocked -= drawCost * static_cast<long>(rects.size());
    leftOut = blockedPixels - drawnBlocked;
    return true;
}

}  // namespace cs::render
