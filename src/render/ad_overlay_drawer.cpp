/*
 * Paints each overlay into the UI batch with one of three painters picked by its kind: adView for
 * banners and MRecs, fullscreen for interstitial, rewarded and app-open ads, and debugger for the
 * mediation debugger. Each turns the overlay's canvas rectangles into pixels with toPx and
 * multiplies fixed sizes by the canvas scale, so the proportions hold at other window sizes. The
 * painting order matters throughout: rims and backgrounds go in first, then text and buttons, and
 * the close control last.
 */
#include "render/ad_overlay_drawer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/key_bindings.h"

namespace cs::render {

namespace {

const Color kGold = Color::rgb(0xffca28);
const Color kInk = Color::rgb(0x111111);

// The corner goes through the whole transform, but width and height only take the scale, since an
// offset must not change a size.
PxRect toPx(const CanvasRect& r, const CanvasTransform& t) {
    const glm::vec2 p = t.toPixels({r.x, r.y});
    return {p.x, p.y, r.w * t.scale, r.h * t.scale};
}

// An alpha under 0.05 counts as no colour given and yields the fallback. Other colours are made
// fully opaque, so 0.5 becomes 1 and the game does not show through the ad.
Color solid(Color c, Color fallback) {
    if (c.a < 0.05f) return fallback;
    c.a = 1;
    return c;
}

Color withAlphaOf(Color c, float k) {
    c.a *= k;
    return c;
}

float luminance(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Dark ink on light backgrounds, white on the rest. The banner fallback 0x263238 has a luminance
// of about 0.18, well under 0.6, so its text is white.
Color textOn(const Color& bg) { return luminance(bg) > 0.6f ? kInk : Color{1, 1, 1, 1}; }

void badge(UiBatch& b, float x, float y, float s) {
    const PxRect r{x, y, 40 * s, 24 * s};
    b.rect(r, kGold, 5 * s);
    TextStyle st;
    st.pixelSize = 16 * s;
    st.color = kInk;
    b.text("Ad", r, st);
}

// The close control of a full-screen ad or the debugger; the back key closes either, so its
// badge names that key. Enter presses it too while the ring is on it.
void closeControl(UiBatch& b, const PxRect& r, float s, bool focused) {
    // The control is a circle as wide as the shorter side, centred in the rectangle, so a
    // rectangle that is not square does not stretch it.
    const float d = std::min(r.w, r.h);
    const PxRect c{r.centre().x - d / 2, r.centre().y - d / 2, d, d};
    // The ring Enter presses, as round the game's buttons.
    if (focused) b.ring(c.centre(), d / 2 + 4 * s, 4 * s, kGold);
    b.sprite(SpriteKind::Circle, c, Color{0, 0, 0, 0.7f});
    b.ring(c.centre(), d / 2, std::max(1.5f, d * 0.06f), Color{1, 1, 1, 0.9f});
    TextStyle st;
    st.pixelSize = d * 0.62f;
    st.shrinkToFit = false;
    b.text("\xC3\x97", c.moved(0, -d * 0.04f), st);  // multiplication sign
    keyBadge(b, c, keyHintForButton("Cancel"), s);
}

// A gold rectangle 2 units larger on each side. It has to be drawn before the panel, which then
// covers all but the rim.
void frame(UiBatch& b, const PxRect& r, float s) { b.rect(r.inset(-2 * s), kGold, 6 * s); }

void line(UiBatch& b, const std::string& text, const PxRect& box, float px, Color c,
          Label::Align align = Label::Align::Center) {
    TextStyle st;
    st.pixelSize = px;
    st.color = c;
    st.align = align;
    b.text(text, box, st);
}

void adView(UiBatch& b, const AdOverlay& ov, const CanvasTransform& t) {
    const PxRect r = toPx(ov.rect, t);
    const float s = t.scale;
    const Color bg = solid(ov.background, Color::rgb(0x263238));
    const Color ink = textOn(bg);
    frame(b, r, s);
    b.rect(r, bg, 4 * s);
    badge(b, r.x + 6 * s, r.y + 6 * s, s);
    if (ov.kind == AdOverlay::Kind::Banner) {
        // The badge spans 6 to 46 units from the left, so text starts at 52 and ends 6 short of
        // the right edge. Text sizes are capped by the height too: in a banner 50 units high the
        // title gets 18 units, not 22.
        const PxRect text{r.x + 52 * s, r.y + 2 * s, r.w - 58 * s, r.h - 4 * s};
        line(b, ov.title, {text.x, text.y, text.w, text.h * 0.58f}, std::min(22 * s, r.h * 0.36f), ink,
             Label::Align::Left);
        line(b, ov.body, {text.x, text.y + text.h * 0.55f, text.w, text.h * 0.42f}, std::min(15 * s, r.h * 0.26f),
             withAlphaOf(ink, 0.8f), Label::Align::Left);
        return;
    }
    // The text starts 42 units below the top edge, 12 of inset and 30 more, which clears the badge
    // that ends at 30.
    const PxRect inner = r.inset(12 * s);
    line(b, ov.title, {inner.x, inner.y + 30 * s, inner.w, inner.h * 0.3f}, 26 * s, ink);
    line(b, ov.body, {inner.x, inner.y + 30 * s + inner.h * 0.3f, inner.w, inner.h * 0.3f}, 17 * s,
         withAlphaOf(ink, 0.85f));
    const PxRect cta = toPx(ov.actionRect, t);
    b.rect(cta, Color::rgb(0x2e7d32), 10 * s);
    line(b, ov.action, cta, 18 * s, Color{1, 1, 1, 1});
}

void fullscreen(UiBatch& b, const AdOverlay& ov, const CanvasTransform& t, int width, int height) {
    const PxRect r = toPx(ov.rect, t);
    const float s = t.scale;
    const Color bg = solid(ov.background, Color::rgb(0x1a237e));
    const Color ink = textOn(bg);
    // Fills the whole window rather than the ad's rectangle, so no strip of the game stays visible
    // around it.
    b.rect({0, 0, static_cast<float>(width), static_cast<float>(height)}, bg);
    // Diagonal light across the ad so it reads as a poster, not a game screen.
    b.rect({r.x - r.w * 0.2f, r.centre().y - r.h * 0.12f, r.w * 1.4f, r.h * 0.24f}, Color{1, 1, 1, 0.06f}, 0, 1, -18);
    // The margin is 12% of the shorter side, the same on all four edges in portrait and landscape.
    const PxRect card = r.inset(std::min(r.w, r.h) * 0.12f);
    b.rect(card.inset(-3 * s), kGold, 18 * s);
    b.rect(card, shade(bg, 0.08f), 16 * s);
    badge(b, r.x + 16 * s, r.y + 16 * s, s * 1.3f);
    line(b, ov.title, {card.x + 20 * s, card.y + card.h * 0.14f, card.w - 40 * s, card.h * 0.3f}, 50 * s, ink);
    line(b, ov.body, {card.x + 20 * s, card.y + card.h * 0.46f, card.w - 40 * s, card.h * 0.22f}, 26 * s,
         withAlphaOf(ink, 0.85f));
    const PxRect cta = toPx(ov.actionRect, t);
    const bool actionFocused = ov.focus == AdOverlay::Focus::Action;
    // Painted before the shadow and the button, so only the part reaching past the button's edge
    // shows as a ring.
    if (actionFocused) b.rect(cta.inset(-kFocusRingReach * s), kGold, 22 * s);
    b.shadow(cta.moved(0, 4 * s), Color{0, 0, 0, 0.3f}, 16 * s, 8 * s);
    b.rect(cta, Color::rgb(0x2e7d32), 16 * s);
    line(b, ov.action, cta, 28 * s, Color{1, 1, 1, 1});
    if (actionFocused) keyBadge(b, cta, keyHintForButton("Submit"), s);

    // Only rewarded ads count down, and the badge goes once the time is up. Rounding up turns 4.2
    // into 5 and keeps 1 on show until the end, so a 0 never appears.
    if (ov.kind == AdOverlay::Kind::Rewarded && ov.secondsLeft > 0) {
        // The countdown as a badge in the corner, beside the body's own words.
        const float d = 64 * s;
        const glm::vec2 c{r.x + r.w - 150 * s, r.y + 48 * s};
        const PxRect badgeRect{c.x - d / 2, c.y - d / 2, d, d};
        b.sprite(SpriteKind::Circle, badgeRect, Color{0, 0, 0, 0.65f});
        b.ring(c, d / 2, 4 * s, kGold);
        line(b, std::to_string(static_cast<int>(std::ceil(ov.secondsLeft))), badgeRect, 28 * s, Color{1, 1, 1, 1});
    }
    // Drawn last so that neither the card nor the countdown can cover it.
    if (ov.closable) closeControl(b, toPx(ov.closeRect, t), t.scale, ov.focus == AdOverlay::Focus::Close);
}

void debugger(UiBatch& b, const AdOverlay& ov, const CanvasTransform& t) {
    const PxRect r = toPx(ov.rect, t);
    const float s = t.scale;
    const Color bg = solid(ov.background, Color::rgb(0x101418));
    b.rect(r.inset(-2 * s), Color::rgb(0x42a5f5), 10 * s);
    b.rect(r, bg, 8 * s);
    const PxRect header{r.x, r.y, r.w, 64 * s};
    b.rect(header, Color::rgb(0x1565c0), 8 * s);
    line(b, ov.title, header.inset(10 * s), 28 * s, Color{1, 1, 1, 1});
    TextStyle st;
    st.pixelSize = 22 * s;
    st.align = Label::Align::Left;
    st.color = textOn(bg);
    st.top = true;
    // The body fills what the 64-unit header leaves, with a gap of 12 units above and below and 20
    // at each side.
    b.text(ov.body, {r.x + 20 * s, header.y + header.h + 12 * s, r.w - 40 * s, r.h - header.h - 24 * s}, st);
    if (ov.closable) closeControl(b, toPx(ov.closeRect, t), t.scale, ov.focus == AdOverlay::Focus::Close);
}

}  // namespace

void drawAdOverlays(UiBatch& batch, const std::vector<AdOverlay>& ads, const CanvasTransform& t, int width,
                    int height) {
    // Overlays are painted in list order, so a later one lies over an earlier one where they
    // overlap.
    for (const AdOverlay& ov : ads) {
        switch (ov.kind) {
            case AdOverlay::Kind::Banner:
            case AdOverlay::Kind::MRec:
                adView(batch, ov, t);
                break;
            case AdOverlay::Kind::Interstitial:
            case AdOverlay::Kind::Rewarded:
            case AdOverlay::Kind::AppOpen:
                fullscreen(batch, ov, t, width, height);
                break;
            case AdOverlay::Kind::MediationDebugger:
                debugger(batch, ov, t);
                break;
        }
    }
}

}  // namespace cs::render
