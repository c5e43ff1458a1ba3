#pragma once
// Where a slab lying on the ground (the ground itself, a pavement under a road) cannot show
// because an opaque box stands on it, found on the CPU so the slab is not rasterized there.
// A software rasterizer pays for every 4x4 block a triangle covers, depth test failed or not,
// and the ground and the pavements under the roads make most of such blocks in a street.
//
// The window is cut into square cells. A cell is covered for a layer (a plane y = const) when
// the ray through each of its corners meets the plane inside the footprint of the opaque boxes
// that stand through the plane, well clear of the footprint's edges: every pixel of the cell
// then sees one of those boxes before the plane, so anything at or under the plane fails its
// depth test there. The slab is drawn in window rectangles (scissored draws of the same
// triangles, so every pixel it does draw is the one it drew before) that leave such cells out.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace cs::render {

// An opaque box whose sides are upright and run along the world's x and z axes.
struct SlabCover {
    glm::vec2 lo{0}, hi{0};  // footprint: world x, z
    float bottom = 0, top = 0;
};

// One flag a cell, row-major from the bottom row (GL's).
using CellMask = std::vector<uint8_t>;

class CoveredCells {
public:
    // The view: its clip matrix, the eye, the direction it looks in, its near and far planes,
    // and the window's size in pixels.
    CoveredCells(const glm::mat4& viewProj, glm::vec3 eye, glm::vec3 forward, float nearPlane, float farPlane,
                 int width, int height);

    int cell() const { return cell_; }
    int columns() const { return cols_; }
    int rows() const { return rows_; }
    CellMask none() const { return CellMask(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_), 0); }

    // The cells nothing at or under the plane y shows in, given the covers in view; boxes that
    // do not stand through the plane, or stand too near the eye, are passed over.
    CellMask covered(float y, const std::vector<SlabCover>& covers) const;
    // ... looking only at the cells flagged in `where`.
    CellMask covered(float y, const std::vector<SlabCover>& covers, const CellMask& where) const;

    // Marks the cells a shape inside the unit cube under `model` can draw in.
    void markDrawn(const glm::mat4& model, CellMask& cells) const;

    // Marks the cells an opaque box (the unit cube under `model`) wholly above the plane y
    // covers at every pixel: seen from above, it stands in front of anything at or under the
    // plane there. A box upright on the ground counts from a little over the plane up.
    void markOccluded(const glm::mat4& model, float y, CellMask& cells) const;

    // The rectangles (x0, y0, x1, y1 in window pixels, GL's rows) to draw a layer in, so that
    // of the cells it draws in (`drawn`) the covered ones are left out where that is worth it:
    // a rectangle more must leave out `drawCost` pixels more. False: draw it whole (`rects`
    // untouched). True with no rectangles: nothing of it shows. leftOut: pixels of the cells it
    // draws in that are left out.
    bool rectangles(const CellMask& covered, const CellMask& drawn, long drawCost, std::vector<glm::ivec4>& rects,
                    long& leftOut) const;

private:
    long cellPixels(int col, int row) const;

    glm::mat4 viewProj_;
    glm::dvec3 eye_;
    double near_ = 0.1, far_ = 600;
    double cosMin_ = 1;  // the smallest cosine between a ray in the window and the view direction
    int width_ = 0, height_ = 0, cell_ = 16, cols_ = 0, rows_ = 0;
    std::vector<glm::dvec3> rays_;  // unit rays through the cells' corners, (cols+1) x (rows+1)
};

}  // namespace cs::render
