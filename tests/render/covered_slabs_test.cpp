// Which window cells a slab on the ground is left out of: only where a box stands in front of
// it at every pixel, and the rectangles drawn instead take in every other cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <glm/gtc/matrix_transform.hpp>

#include "render/covered_slabs.h"

namespace cs::render {
namespace {

constexpr int kW = 320, kH = 180;

struct Eye {
    const char* name;
    glm::vec3 at;
    float yaw, pitch;  // degrees: yaw from +z towards +x, pitch down
    float fov;
};

struct ViewOf {
    glm::mat4 viewProj;
    glm::vec3 eye, forward;
};

ViewOf look(const Eye& e) {
    const float yaw = glm::radians(e.yaw), pitch = glm::radians(e.pitch);
    const glm::vec3 fwd(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    const glm::mat4 view = glm::lookAt(e.at, e.at + fwd, glm::vec3(0, 1, 0));
    const glm::mat4 proj = glm::perspective(glm::radians(e.fov), float(kW) / kH, 0.1f, 600.f);
    return {proj * view, e.at, fwd};
}

// A crossing of two roads on pavements over the ground (top at 0), a building on a corner, a
// floor raised a little off the ground and a box standing too close to the eye of one view.
std::vector<SlabCover> city() {
    return {
        {{-13, -200}, {13, 200}, 0, 0.02f},   // pavement along z
        {{-200, -13}, {200, 13}, 0, 0.02f},   // pavement along x
        {{-7, -200}, {7, 200}, 0.02f, 0.04f}, // roads on them
        {{-200, -7}, {200, 7}, 0.02f, 0.04f},
        {{20, 20}, {48, 48}, 0, 25},          // a building
        {{-60, 30}, {-30, 60}, 0.045f, 0.08f}, // a floor raised 4.5 cm off the ground
        {{2, 9.5f}, {3, 10.5f}, 0, 3},        // a post beside the road
    };
}

// Whether the ray through window point (x, y) (GL's rows) passes through one of the boxes
// before it meets the plane; else the plane could show there.
bool boxInFront(const ViewOf& v, const std::vector<SlabCover>& covers, float planeY, double x, double y) {
    const glm::dmat4 inv = glm::inverse(glm::dmat4(v.viewProj));
    const glm::dvec2 ndc(2 * x / kW - 1, 2 * y / kH - 1);
    const glm::dvec4 a = inv * glm::dvec4(ndc, -1, 1), b = inv * glm::dvec4(ndc, 1, 1);
    const glm::dvec3 ray = glm::normalize(glm::dvec3(b) / b.w - glm::dvec3(a) / a.w);
    if (ray.y >= 0) return false;
    const glm::dvec3 eye(v.eye);
    const double toPlane = (planeY - eye.y) / ray.y;
    for (const SlabCover& c : covers) {
        const glm::dvec3 lo(c.lo.x, c.bottom, c.lo.y), hi(c.hi.x, c.top, c.hi.y);
        double enter = 0, leave = toPlane - 1e-4;
        for (int k = 0; k < 3; ++k) {
            if (std::abs(ray[k]) < 1e-12) {
                if (eye[k] <= lo[k] || eye[k] >= hi[k]) leave = -1;
                continue;
            }
            double t0 = (lo[k] - eye[k]) / ray[k], t1 = (hi[k] - eye[k]) / ray[k];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        if (enter < leave) return true;
    }
    return false;
}

// Whether the ray through window point (x, y) goes down, to meet a plane under the eye.
bool downward(const ViewOf& v, double x, double y) {
    const glm::dmat4 inv = glm::inverse(glm::dmat4(v.viewProj));
    const glm::dvec2 ndc(2 * x / kW - 1, 2 * y / kH - 1);
    const glm::dvec4 a = inv * glm::dvec4(ndc, -1, 1), b = inv * glm::dvec4(ndc, 1, 1);
    return (glm::dvec3(b) / b.w - glm::dvec3(a) / a.w).y < 0;
}

const Eye kEyes[] = {
    {"behind a truck, down the road", {0, 4, -30}, 0, 12, 60},
    {"on foot at the crossing, along the diagonal", {-9, 1.6f, -9}, 45, 3, 60},
    {"high over the city, looking down", {-40, 60, -80}, 20, 40, 60},
    {"straight down over the crossing", {0, 30, 0}, 0, 89.9f, 60},
    {"by the post, across the road", {1.5f, 1.7f, 10}, 90, 10, 75},
    {"at the yard's edge", {-45, 3, 20}, 10, 20, 60},
    {"low, across to the raised floor", {-45, 0.8f, 10}, 0, 1, 30},
    {"close to the raised floor's edge", {-45, 1.5f, 26}, 5, 25, 60},
    {"over the raised floor's corner", {-27, 2.5f, 27}, -135, 35, 60},
    {"zoomed in on the raised floor's edge", {-45, 0.6f, 20}, 0, 3, 4},
    {"zoomed in on it from the side", {-20, 0.5f, 40}, -80, 2.5f, 6},
};

TEST(CoveredCells, OnlyCellsWhereABoxStandsInFrontAtEveryPixelAreCovered) {
    const auto covers = city();
    for (const Eye& e : kEyes)
        for (float plane : {0.f, 0.02f}) {
            const ViewOf v = look(e);
            const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
            const CellMask covered = cells.covered(plane, covers);
            ASSERT_EQ(covered.size(), static_cast<std::size_t>(cells.columns() * cells.rows()));
            int n = 0;
            for (int r = 0; r < cells.rows(); ++r)
                for (int c = 0; c < cells.columns(); ++c) {
                    if (!covered[static_cast<std::size_t>(r * cells.columns() + c)]) continue;
                    ++n;
                    // Pixel centres across the cell (the last row and column cut by the window's edge).
                    const int s = cells.cell();
                    const double w = std::min((c + 1) * s, kW) - c * s, ht = std::min((r + 1) * s, kH) - r * s;
                    for (double fx : {0.02, 0.5, 0.98})
                        for (double fy : {0.02, 0.5, 0.98})
                            EXPECT_TRUE(boxInFront(v, covers, plane, c * s + fx * w, r * s + fy * ht))
                                << e.name << ", plane " << plane << ", cell " << c << "," << r;
                }
            // Down the road and from above, most of the lower window is road and pavement.
            if (e.name == kEyes[0].name || e.name == kEyes[3].name) {
                EXPECT_GT(n, cells.columns() * cells.rows() / 4) << e.name << ", plane " << plane;
            }
        }
}

TEST(CoveredCells, BoxesThatDoNotStandThroughThePlaneOrCrowdTheEyeCoverNothing) {
    const ViewOf v = look(kEyes[0]);
    const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
    auto count = [&](float plane, const std::vector<SlabCover>& covers) {
        int n = 0;
        for (uint8_t b : cells.covered(plane, covers)) n += b;
        return n;
    };
    const SlabCover road{{-7, -200}, {7, 200}, 0, 0.04f};
    EXPECT_GT(count(0, {road}), 0);
    struct Case {
        const char* what;
        float plane;
        SlabCover box;
    };
    for (const Case& c : {Case{"its top at the plane", 0.04f, road},
                          Case{"lying under the plane", 0.1f, road},
                          Case{"raised 6 cm off it", 0, {{-7, -200}, {7, 200}, 0.06f, 0.1f}},
                          Case{"round the eye", 0, {{-7, -200}, {7, 200}, 0, 5}},
                          Case{"a millimetre thick, far off", 0, {{-7, 200}, {7, 600}, 0, 1e-3f}}})
        EXPECT_EQ(count(c.plane, {c.box}), 0) << c.what;
    // The eye under the plane sees none of it from above.
    const ViewOf below = look({"", {0, -1, -30}, 0, -12, 60});
    const CoveredCells under(below.viewProj, below.eye, below.forward, 0.1f, 600, kW, kH);
    for (uint8_t b : under.covered(0, {road})) EXPECT_FALSE(b);
}

// Every pixel of a cell the layer draws in is drawn once unless it is covered; what is left out
// pays for the draws the rectangles take.
TEST(CoveredCells, TheRectanglesDrawEveryCellTheLayerNeedsOnceAndPayForThemselves) {
    const auto covers = city();
    for (const Eye& e : kEyes) {
        const ViewOf v = look(e);
        const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
        const CellMask covered = cells.covered(0, covers);
        CellMask everywhere = cells.none(), strip = cells.none();
        std::fill(everywhere.begin(), everywhere.end(), 1);
        // A pavement along x, 40 m wide, 300 m long.
        cells.markDrawn(glm::scale(glm::translate(glm::mat4(1), {0, 0.01f, 0}), {300, 0.02f, 40}), strip);
        for (const CellMask* drawn : {&everywhere, &strip})
            for (long drawCost : {0L, 1024L, 16384L}) {
                std::vector<glm::ivec4> rects;
                long leftOut = -1;
                if (!cells.rectangles(covered, *drawn, drawCost, rects, leftOut)) {
                    EXPECT_EQ(leftOut, 0) << e.name;
                    continue;
                }
                std::vector<int> times(static_cast<std::size_t>(kW * kH), 0);
                for (const glm::ivec4& r : rects) {
                    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.z <= kW && r.w <= kH && r.x < r.z && r.y < r.w) << e.name;
                    for (int y = r.y; y < r.w; ++y)
                        for (int x = r.x; x < r.z; ++x) ++times[static_cast<std::size_t>(y * kW + x)];
                }
                long notDrawn = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const int d = times[static_cast<std::size_t>(y * kW + x)];
                        ASSERT_LE(d, 1) << e.name << " draws " << x << "," << y << " twice";
                        const std::size_t cell =
                            static_cast<std::size_t>((y / cells.cell()) * cells.columns() + x / cells.cell());
                        if (d || !(*drawn)[cell]) continue;
                        ASSERT_TRUE(covered[cell]) << e.name << " leaves out " << x << "," << y;
                        ++notDrawn;
                    }
                EXPECT_EQ(leftOut, notDrawn) << e.name;
                EXPECT_GT(leftOut, drawCost * (static_cast<long>(rects.size()) - 1)) << e.name;
            }
    }
    // Nothing covered, or too little to pay for a draw: drawn whole.
    const ViewOf v = look(kEyes[0]);
    const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
    CellMask all = cells.none(), one = cells.none();
    std::fill(all.begin(), all.end(), 1);
    std::vector<glm::ivec4> rects;
    long leftOut = 0;
    EXPECT_FALSE(cells.rectangles(cells.covered(0, {}), all, 0, rects, leftOut));
    one[static_cast<std::size_t>(cells.columns() + 1)] = 1;  // one cell amid the others
    EXPECT_FALSE(cells.rectangles(one, all, 4096, rects, leftOut));
    EXPECT_TRUE(cells.rectangles(one, all, 0, rects, leftOut));
    EXPECT_EQ(leftOut, cells.cell() * cells.cell());
    // Covered where the layer does not draw: nothing to leave out.
    EXPECT_FALSE(cells.rectangles(all, cells.none(), 0, rects, leftOut));
}

// The cells marked for a box take in every point of it in view, also where it reaches behind
// the eye.
TEST(CoveredCells, ABoxMarksEveryCellItCanDrawIn) {
    for (const Eye& e : kEyes) {
        const ViewOf v = look(e);
        const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
        for (const glm::mat4& model : {glm::scale(glm::translate(glm::mat4(1), {0, 0.01f, 0}), {14, 0.02f, 400}),
                                       glm::scale(glm::translate(glm::mat4(1), {34, 12.5f, 34}), {28, 25, 28})}) {
            CellMask drawn = cells.none();
            cells.markDrawn(model, drawn);
            for (int i = 0; i <= 20; ++i)
                for (int j = 0; j <= 20; ++j)
                    for (int k = 0; k <= 20; k += (i % 20 == 0 || j % 20 == 0) ? 1 : 20) {
                        const glm::vec4 p = v.viewProj * model * glm::vec4(i / 20.f - 0.5f, k / 20.f - 0.5f, j / 20.f - 0.5f, 1);
                        if (p.w <= 0.1f || std::abs(p.x) > p.w || std::abs(p.y) > p.w) continue;
                        const int x = std::min(static_cast<int>((p.x / p.w + 1) * 0.5f * kW), kW - 1);
                        const int y = std::min(static_cast<int>((p.y / p.w + 1) * 0.5f * kH), kH - 1);
                        EXPECT_TRUE(drawn[static_cast<std::size_t>((y / cells.cell()) * cells.columns() + x / cells.cell())])
                            << e.name << " at " << x << "," << y;
                    }
        }
    }
}

// The cells a box above the plane is marked for show it in front of the plane at every pixel:
// a truck's body clear of the road, a building standing on the ground (from a little up); a
// box the near plane cuts marks none.
TEST(CoveredCells, ABoxAboveThePlaneCoversOnlyCellsItStandsInFrontOfEverywhere) {
    struct Box {
        const char* what;
        glm::vec3 centre, size;
        bool marks;
    };
    const Box boxes[] = {
        {"a truck's body", {0, 1.8f, -18}, {2.5f, 2.2f, 6}, true},
        {"a van close ahead", {0.5f, 1.5f, -24}, {2.4f, 2.6f, 4}, true},
        {"a building on the ground", {34, 12.5f, 34}, {28, 25, 28}, true},
        {"a wall across the road", {0, 1.5f, 40}, {30, 3, 1}, true},
        {"a box round the eye", {0, 4, -30}, {3, 3, 3}, false},
    };
    for (const Eye& e : kEyes)
        for (const Box& box : boxes) {
            const ViewOf v = look(e);
            const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
            CellMask marked = cells.none();
            cells.markOccluded(glm::scale(glm::translate(glm::mat4(1), box.centre), box.size), 0.02f, marked);
            const SlabCover aabb{{box.centre.x - box.size.x / 2, box.centre.z - box.size.z / 2},
                                 {box.centre.x + box.size.x / 2, box.centre.z + box.size.z / 2},
                                 box.centre.y - box.size.y / 2, box.centre.y + box.size.y / 2};
            int n = 0;
            for (int r = 0; r < cells.rows(); ++r)
                for (int c = 0; c < cells.columns(); ++c) {
                    if (!marked[static_cast<std::size_t>(r * cells.columns() + c)]) continue;
                    ++n;
                    const int s = cells.cell();
                    const double w = std::min((c + 1) * s, kW) - c * s, ht = std::min((r + 1) * s, kH) - r * s;
                    for (double fx : {0.02, 0.5, 0.98})
                        for (double fy : {0.02, 0.5, 0.98}) {
                            // On the plane or under it alike; over the horizon no ray meets it.
                            const double x = c * s + fx * w, y = r * s + fy * ht;
                            for (float plane : {0.02f, 0.f})
                                EXPECT_TRUE(boxInFront(v, {aabb}, plane, x, y) || !downward(v, x, y))
                                    << e.name << ", " << box.what << ", cell " << c << "," << r;
                        }
                }
            if (!box.marks) {
                EXPECT_EQ(n, 0) << e.name << ", " << box.what;
            }
        }
    // The truck and the van down the road, and the building from over the city, cover cells.
    for (const auto& [eye, box, fewest] : {std::tuple{kEyes[0], boxes[0], 1}, std::tuple{kEyes[0], boxes[1], 12},
                                           std::tuple{kEyes[2], boxes[2], 1}}) {
        const ViewOf v = look(eye);
        const CoveredCells cells(v.viewProj, v.eye, v.forward, 0.1f, 600, kW, kH);
        CellMask marked = cells.none();
        cells.markOccluded(glm::scale(glm::translate(glm::mat4(1), box.centre), box.size), 0.02f, marked);
        EXPECT_GE(std::count(marked.begin(), marked.end(), 1), fewest) << box.what;
    }
}

}  // namespace
}  // namespace cs::render
