/*
 * Turns laid-out UI nodes into batched quads and puts them on the window. layout() fits the canvas
 * to the window, finds the hovered button, then records the nodes in list order, so a later node
 * covers an earlier one. The notice strip and the ad overlays go into the same batch after them.
 * redraw() then updates the batch's kept drawing and composite() lays it over the frame; draw()
 * runs the three in that order for callers with nothing to do in between.
 */
#include "render/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "render/ad_overlay_drawer.h"
#include "render/map_drawer.h"

namespace cs::render {

namespace {

const Color kAccent = Color::rgb(0xffb300);

// The weights are the Rec. 601 luma ones and sum to 1, so white gives 1; alpha plays no part.
float luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// The corner goes through the whole transform, offset included, while the size is only scaled.
PxRect toPx(const CanvasRect& r, const CanvasTransform& t) {
    const glm::vec2 p = t.toPixels({r.x, r.y});
    return {p.x, p.y, r.w * t.scale, r.h * t.scale};
}

struct NamedSprite {
    const char* name;
    SpriteKind kind;
    float rotation;
};
// One arrow shape serves four names; its turn in degrees is added to the node's own rotation when
// drawn.
constexpr NamedSprite kSprites[] = {
    {"circle", SpriteKind::Circle, 0},      {"steering_wheel", SpriteKind::SteeringWheel, 0},
    {"arrow_up", SpriteKind::Arrow, 0},     {"arrow_right", SpriteKind::Arrow, 90},
    {"arrow_down", SpriteKind::Arrow, 180}, {"arrow_left", SpriteKind::Arrow, 270},
};

// Null means the image is drawn as a rounded rectangle instead; a found entry lives in the static
// table, so the pointer stays valid.
const NamedSprite* findSprite(const std::string& name) {
    if (name.empty()) return nullptr;
    for (const auto& s : kSprites)
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace

// font_ is declared before batch_ and so is built first, which matters because the batch keeps a
// reference to it.
UiRenderer::UiRenderer(const std::filesystem::path& font) : font_(font), batch_(font_) {}

void UiRenderer::draw(const std::vector<UiNode>& nodes, const std::vector<AdOverlay>& ads, int width, int height,
                      std::optional<glm::vec2> pointer, const UiState* ui, std::string_view notice) {
    layout(nodes, ads, width, height, pointer, ui, notice);
    redraw();
    composite();
}

void UiRenderer::layout(const std::vector<UiNode>& nodes, const std::vector<AdOverlay>& ads, int width, int height,
                        std::optional<glm::vec2> pointer, const UiState* ui, std::string_view notice) {
    const CanvasTransform t = CanvasTransform::fit(width, height);
    const Button* hovered = nullptr;
    // The hit test works in canvas units, so the pointer is not scaled; with no pointer nothing is
    // lightened as hovered.
    if (pointer)
        if (const UiNode* hit = hitTest(nodes, *pointer)) hovered = selfOrParent<Button>(hit->object);
    batch_.begin(width, height);
    for (const UiNode& n : nodes) drawNode(n, t, hovered, ui);
    if (!notice.empty()) {
        // A small strip at the top edge: seen, but not in the way of play.
        const float s = t.scale;
        // Centred on the window, not on the 1280-unit canvas: 1920x1080 has scale 1.5, so the
        // strip is 990 pixels wide and starts at 465.
        const PxRect strip{width * 0.5f - 330 * s, 6 * s, 660 * s, 30 * s};
        batch_.rect(strip, Color{0.55f, 0.08f, 0.05f, 0.85f}, 8 * s);
        TextStyle style;
        style.pixelSize = 17 * s;
        style.color = Color{1, 1, 1, 1};
        batch_.text(notice, strip.inset(4 * s), style);
    }
    drawAdOverlays(batch_, ads, t, width, height);
}

// Each widget type is looked up on its own, so one object can carry several; they stack in the
// order written here, with the label and key badge on top.
void UiRenderer::drawNode(const UiNode& n, const CanvasTransform& t, const Button* hovered, const UiState* ui) {
    const Object& o = *n.object;
    const float s = t.scale;
    PxRect r = toPx(n.rect, t);
    // Shifted before anything is drawn, so every part of a held node sinks together.
    if (n.held) r = r.moved(0, 2 * s);

    if (const Panel* p = o.get<Panel>(); p && p->enabled() && p->color.a > 0) {
        const float radius = p->cornerRadius * s;
        // Only opaque panels cast a shadow: under a see-through one its middle would show.
        if (p->color.a >= 0.95f) batch_.shadow(r.moved(0, 4 * s), Color{0, 0, 0, 0.28f}, radius, 14 * s);
        batch_.rect(r, p->color, radius);
    }

    if (const MapView* map = o.get<MapView>(); map && map->enabled()) drawMap(batch_, o, *map, r, s);

    const Button* button = o.get<Button>();
    // The keyboard focus: a gold ring round the button Enter presses.
    if (button && ui && button == ui->focused()) {
        // Matches the shape the ring surrounds, grown by 6 units: fully round for a named sprite,
        // else the body's corner. At scale 1 a plain button 40 high gets 10 + 6 = 16.
        const float radius = findSprite(o.get<Image>() ? o.get<Image>()->sprite : std::string()) ? r.h / 2 + 6 * s
                                                                                                : std::min(r.h * 0.25f, 14 * s) + 6 * s;
        // Two stacked rectangles make the ring: the dark one covers all but a gold rim, and the
        // button's image, drawn later, covers the middle.
        batch_.rect(r.inset(-kFocusRingReach * s), kAccent, radius);
        batch_.rect(r.inset(-3 * s), Color{0.05f, 0.05f, 0.05f, 0.9f}, radius - 3 * s);
    }
    if (const Image* img = o.get<Image>(); img && img->enabled() && img->color.a > 0) {
        Color c = img->color;
        const NamedSprite* named = findSprite(img->sprite);
        if (button) {
            const bool usable = button->accepts();
            const bool held = button->pressed();
            if (!usable) {
                // Each channel moves 70% of the way to grey and alpha halves: pure red becomes
                // about (0.51, 0.21, 0.21). Being unusable wins over held, and held over hovered.
                const float l = luminance(c);
                c = {c.r + (l - c.r) * 0.7f, c.g + (l - c.g) * 0.7f, c.b + (l - c.b) * 0.7f, c.a * 0.5f};
            } else if (held) {
                c = shade(c, -0.22f);
            } else if (button == hovered) {
                c = shade(c, 0.14f);
            }
            // The corner stops growing at 14 units, reached when the button is 56 units high.
            const float radius = named ? 0 : std::min(r.h * 0.25f, 14 * s);
            if (!named) {
                if (usable && !held) {
                    if (c.a >= 0.95f) batch_.shadow(r.moved(0, 5 * s), Color{0, 0, 0, 0.25f}, radius, 8 * s);
                    // A darker copy 3 units lower shows as the button's bottom edge; held and
                    // unusable buttons go without it and look flat.
                    batch_.rect(r.moved(0, 3 * s), withAlpha(shade(c, -0.45f), c.a), radius);
                }
                // A held control gets a bright rim so a finger (or mouse) on it is plain to see.
                if (held) batch_.rect(r.inset(-3 * s), Color{1, 1, 1, 0.7f}, radius + 3 * s);
                batch_.rect(r, c, radius);
            } else {
                if (held) batch_.sprite(SpriteKind::Circle, r.inset(-3 * s), Color{1, 1, 1, 0.45f});
                batch_.sprite(named->kind, r, c, named->rotation + n.rotation);
            }
        } else if (named) {
            // A partial fill is swept over a fully rounded rectangle, a disc in a square box,
            // whatever the sprite's kind; from 1 up the sprite itself is drawn.
            if (img->fill == Image::Fill::Radial && img->fillAmount < 1)
                batch_.radial(r, c, img->fillAmount, std::min(r.w, r.h) * 0.5f);
            else
                batch_.sprite(named->kind, r, c, named->rotation + n.rotation);
        } else {
            const float f = std::clamp(img->fillAmount, 0.f, 1.f);
            const float radius = std::min(6 * s, std::min(r.w, r.h) * 0.5f);
            switch (img->fill) {
                case Image::Fill::None:
                    batch_.rect(r, c, radius, 1, n.rotation);
                    break;
                case Image::Fill::Horizontal:
                    batch_.rect({r.x, r.y, r.w * f, r.h}, c, radius);
                    break;
                case Image::Fill::Vertical:
                    // y runs down, so the top edge moves to make the bar grow from the bottom: 100
                    // high at 0.25 starts 75 down and is 25 high.
                    batch_.rect({r.x, r.y + r.h * (1 - f), r.w, r.h * f}, c, radius);
                    break;
                case Image::Fill::Radial:
                    batch_.radial(r, c, f, radius);
                    break;
            }
        }
    }

    if (const Slider* sl = o.get<Slider>(); sl && sl->enabled()) {
        const bool vertical = r.h > r.w;
        const float shortSide = vertical ? r.w : r.h;
        const float range = sl->maxValue - sl->minValue;
        // An empty range puts the knob at the minimum end instead of dividing by zero.
        const float f = range != 0 ? std::clamp((sl->value() - sl->minValue) / range, 0.f, 1.f) : 0.f;
        const float alpha = sl->interactable ? 1.f : 0.5f;
        const float thick = shortSide * 0.36f;
        const float knob = shortSide * 0.92f;
        const glm::vec2 m = r.centre();
        // Half a knob is cut from each end so the knob stays inside the box at both extremes:
        // 200x50 gives a knob of 46 and a track of 154 starting 23 in.
        PxRect track = vertical ? PxRect{m.x - thick / 2, r.y + knob / 2, thick, r.h - knob}
                                : PxRect{r.x + knob / 2, m.y - thick / 2, r.w - knob, thick};
        batch_.rect(track.inset(-2 * s), Color{0, 0, 0, 0.5f * alpha}, thick);
        PxRect filled = vertical ? PxRect{track.x, track.y + track.h * (1 - f), track.w, track.h * f}
                                 : PxRect{track.x, track.y, track.w * f, track.h};
        batch_.rect(filled, withAlpha(kAccent, alpha), thick / 2);
        // The knob's centre sits where the filled part ends; on a vertical slider the maximum is
        // at the top.
        const glm::vec2 k =
            vertical ? glm::vec2(m.x, track.y + track.h * (1 - f)) : glm::vec2(track.x + track.w * f, m.y);
        const PxRect knobRect{k.x - knob / 2, k.y - knob / 2, knob, knob};
        batch_.sprite(SpriteKind::Circle, knobRect.moved(0, 3 * s), Color{0, 0, 0, 0.3f * alpha});
        batch_.sprite(SpriteKind::Circle, knobRect, Color{1, 1, 1, alpha});
        batch_.sprite(SpriteKind::Circle, knobRect.inset(knob * 0.3f), withAlpha(kAccent, alpha));
    }

    if (const Label* l = o.get<Label>(); l && l->enabled() && !l->text().empty()) {
        TextStyle style;
        style.pixelSize = l->fontSize * s;
        style.color = l->color;
        style.align = l->align;
        // Only the object itself and its direct parent are searched, so a label nested deeper
        // keeps its full alpha when the button is unusable.
        const Button* owner = button ? button : (o.parent() ? o.parent()->get<Button>() : nullptr);
        if (owner && !owner->accepts()) style.color.a *= 0.6f;
        style.shadow = luminance(l->color) > 0.5f;
        batch_.text(l->text(), r, style);
    }

    // The key that works this control, in a small badge at its top-right corner.
    if (button && ui && button->accepts())
        if (const std::string hint = ui->keyHint(o); !hint.empty()) keyBadge(batch_, r, hint, s);
}

}  // namespace cs::render
