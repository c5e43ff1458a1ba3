#include "scenes/ad_kit.h"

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
    bar.get<Slider>()->interactable = false;
    mrec.slider = bar.get<Slider>();
    mrec.precntageText = label(e, "precntageText", &cover, {{0.5f, 0.65f}, {200, 50}}, "0%", 32).get<Label>();
    return cover;
}

void showsRectangle(Object& panel) { panel.add<SingleMrec>(); }

template <class Panel>
Panel& crossPromotion(Engine& e, const std::string& name, Object* parent, const Place& place) {
    Object& box = uiNode(e, name, parent, place);
    auto& cp = box.add<Panel>();
    cp.changeTime = 5;
    static const Color kShades[] = {Color::rgb(0x1f6fd1), Color::rgb(0xe65100), Color::rgb(0x2e7d32),
                                    Color::rgb(0x6a1b9a)};
    label(e, name + "_title", &box, {{0.5f, 0}, {place.size.x, 32}, {0, 0}, {0.5f, 0}}, "OUR GAMES", 24,
          Color::rgb(0xffd54f));
    const DeployConfig* cfg = e.service<DeployConfig>();
    const std::size_t games = cfg ? cfg->promotedGames.size() : 0;
    for (std::size_t i = 0; i < games; ++i) {
        Object& pic =
            image(e, indexed("gamesImages", static_cast<int>(i)), &box,
                  {{0.5f, 0}, {place.size.x, place.size.y - 92}, {0, 36}, {0.5f, 0}}, kShades[i % std::size(kShades)]);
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

template CrossPromotion& crossPromotion<CrossPromotion>(Engine&, const std::string&, Object*, const Place&);
template CrossPromotionTwo& crossPromotion<CrossPromotionTwo>(Engine&, const std::string&, Object*, const Place&);

}  // namespace cs::kit
