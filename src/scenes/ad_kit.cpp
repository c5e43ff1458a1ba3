/*
 * Builds the advertising pieces that scenes place among their screens and connects each widget to
 * the component that drives it. The loading cover hands its text, bar and percentage to one
 * MrecControl. The rotating panel draws a picture for each promoted game in DeployConfig and
 * stores image and link together in the panel component's list, which its button then works from.
 * PictureParts ties the drawn pieces of a picture to the state of its image, so the panel only has
 * to switch the image.
 */
#include "scenes/ad_kit.h"

#include <algorithm>

#include "services/deploy_config.h"

namespace cs::kit {

Object& loadingCover(Engine& e, const std::string& name, Object* parent, int layer) {
    Object& cover =
        panel(e, name, parent, kFill, Color{0.03f, 0.04f, 0.06f, 1});
    cover.get<UiRect>()->layer = layer;
    auto& mrec = cover.add<MrecControl>();
    mrec.LoadingText = label(e, "LoadingText", &cover, {{0.5f, 0.4f}, {700, 70}}, "", 40).get<Label>();
    Object& bar = slider(e, "loading_slider", &cover, {{0.5f, 0.55f}, {600, 28}}, 0, 100, nullptr);
    bar.add<SliderSweep>().seconds = 10;
    // The sweep drives the bar, so the player must not be able to drag it.
    bar.get<Slider>()->interactable = false;
    mrec.slider = bar.get<Slider>();
    mrec.precntageText = label(e, "precntageText", &cover, {{0.5f, 0.65f}, {200, 50}}, "0%", 32).get<Label>();
    return cover;
}

void showsRectangle(Object& panel) { panel.add<SingleMrec>(); }

namespace {

// The panel shows and hides a game's picture by its image alone; the parts drawn over it follow.
class PictureParts : public Component {
public:
    // A missing image counts as not shown. The comparison means setActive is called only for parts
    // whose state has to change, not on each frame.
    void lateUpdate() override {
        const Image* picture = object().get<Image>();
        const bool shown = picture && picture->enabled();
        for (const auto& part : object().children())
            if (part->activeSelf() != shown) part->setActive(shown);
    }
};

struct Scene {
    Color sky, vehicle;
};
// Used in turn when there are more games than looks: the fifth game, index 4, gets 4 % 4 = 0, the
// first look again.
constexpr Scene kScenes[] = {
    {{0.12f, 0.44f, 0.82f, 1}, {0.94f, 0.66f, 0, 1}},
    {{0.9f, 0.32f, 0, 1}, {0.78f, 0.16f, 0.16f, 1}},
    {{0.18f, 0.49f, 0.2f, 1}, {0.42f, 0.11f, 0.6f, 1}},
    {{0.42f, 0.11f, 0.6f, 1}, {0.12f, 0.44f, 0.82f, 1}},
};

// One promoted game's picture: its name over a street with a vehicle on it, in the game's colours.
Object& gamePicture(Engine& e, const std::string& name, Object* parent, const Place& place, const Scene& look,
                    const std::string& title) {
    Object& pic = image(e, name, parent, place, look.sky);
    pic.add<PictureParts>();
    const glm::vec2 s = place.size;
    const Color road{0.2f, 0.22f, 0.25f, 1};
    image(e, name + "_road", &pic, {{0.5f, 1}, {s.x, s.y * 0.34f}, {0, 0}, {0.5f, 1}}, road);
    image(e, name + "_lane", &pic, {{0.5f, 1}, {s.x * 0.8f, 3}, {0, -s.y * 0.15f}, {0.5f, 1}}, Color::rgb(0xffd54f));
    // A 300 by 200 picture gives min(200, 135) / 100 = 1.35, so the body is about 105 wide.
    const float u = std::min(s.y, s.x * 0.45f) / 100;  // the vehicle scales with the picture
    const glm::vec2 at{-s.x * 0.12f, -s.y * 0.3f};
    image(e, name + "_body", &pic, {{0.5f, 1}, {78 * u, 22 * u}, at, {0.5f, 1}}, look.vehicle);
    image(e, name + "_cab", &pic, {{0.5f, 1}, {30 * u, 18 * u}, at + glm::vec2(24 * u, -22 * u), {0.5f, 1}},
          look.vehicle);
    image(e, name + "_window", &pic, {{0.5f, 1}, {18 * u, 10 * u}, at + glm::vec2(26 * u, -28 * u), {0.5f, 1}},
          Color::rgb(0xb3e5fc));
    for (int w = 0; w < 2; ++w)
        image(e, name + "_wheel" + std::to_string(w), &pic,
              {{0.5f, 1}, {16 * u, 16 * u}, at + glm::vec2((w ? 24.f : -24.f) * u, 8 * u), {0.5f, 1}},
              Color::rgb(0x212121), "circle");
    // The text shrinks on narrow pictures: 165 wide gives size 15, and from 220 upwards it stays
    // at 20.
    label(e, name + "_name", &pic, {{0.5f, 0}, {s.x - 8, s.y * 0.36f}, {0, 4}, {0.5f, 0}}, title,
          std::min(20.f, s.x / 11));
    return pic;
}

}  // namespace

template <class Panel>
Panel& crossPromotion(Engine& e, const std::string& name, Object* parent, const Place& place) {
    Object& box = uiNode(e, name, parent, place);
    auto& cp = box.add<Panel>();
    cp.changeTime = 5;
    label(e, name + "_title", &box, {{0.5f, 0}, {place.size.x, 32}, {0, 0}, {0.5f, 0}}, "OUR GAMES", 24,
          Color::rgb(0xffd54f));
    const DeployConfig* cfg = e.service<DeployConfig>();
    // Without the service, or with an empty list, the panel still gets its title and button but no
    // pictures.
    const std::size_t games = cfg ? cfg->promotedGames.size() : 0;
    for (std::size_t i = 0; i < games; ++i) {
        // The 92 taken from the height is 36 above the picture, 48 for the button and a gap of 8.
        Object& pic = gamePicture(e, indexed("gamesImages", static_cast<int>(i)), &box,
                                  {{0.5f, 0}, {place.size.x, place.size.y - 92}, {0, 36}, {0.5f, 0}},
                                  kScenes[i % std::size(kScenes)], cfg->promotedGames[i].name);
        // The entry type is read from the list itself, so the same code serves both panel classes.
        typename decltype(cp.cpManger)::value_type entry;
        entry.gamesImages = pic.get<Image>();
        entry.link = cfg->promotedGames[i].page;
        cp.cpManger.push_back(entry);
    }
    button(
        e, name + "_open_btn", &box, {{0.5f, 1}, {place.size.x, 48}, {0, 0}, {0.5f, 1}}, "MORE GAMES",
        [&cp] { cp.OpenCPGame(); }, Color::rgb(0x455a64));
    return cp;
}

// The template body is in this source file, so these instantiations are what other files link to;
// another panel class needs its own line here.
template CrossPromotion& crossPromotion<CrossPromotion>(Engine&, const std::string&, Object*, const Place&);
template CrossPromotionTwo& crossPromotion<CrossPromotionTwo>(Engine&, const std::string&, Object*, const Place&);

}  // namespace cs::kit
