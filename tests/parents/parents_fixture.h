#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "kw/director.h"
#include "kw/menu.h"
#include "kw/scene.h"

namespace kwtest {

// The game fixture with a parents' corner screen on stage and helpers to find where to tap.
class ParentsTest : public GameTest {
 protected:
  // Puts a new scene of `createScene` on stage at once, as the lock does but without the fade.
  template <class Screen>
  Screen& open() {
    engine().director().replaceScene(Screen::createScene());
    runtime->frame();
    return current<Screen>();
  }

  // The running scene's layer as T; fails the test when it is something else.
  template <class T>
  T& current() {
    kw::Scene* scene = engine().director().runningScene();
    T* layer = scene && !scene->children().empty() ? kw::nodeAs<T>(scene->children().front().get()) : nullptr;
    if (!layer) throw std::runtime_error("the running scene does not hold the expected layer");
    return *layer;
  }

  std::string runningLayer() {
    kw::Scene* scene = engine().director().runningScene();
    return scene && !scene->children().empty() ? scene->children().front()->typeName() : "";
  }

  // A point inside `target`'s world box (and inside `within` when given) that lies in none of
  // `above` (nodes that would hear a touch first); nothing when there is none.
  static std::optional<kw::Vec2> pointOnlyOn(const kw::Rect& target, const std::vector<kw::Rect>& above,
                                             std::optional<kw::Rect> within = std::nullopt) {
    constexpr int kSteps = 24;
    for (int j = 1; j < kSteps; ++j) {
      for (int i = 1; i < kSteps; ++i) {
        const kw::Vec2 p{target.minX() + target.size.width * static_cast<float>(i) / kSteps,
                         target.minY() + target.size.height * static_cast<float>(j) / kSteps};
        if (within && !within->containsPoint(p)) continue;
        bool covered = false;
        for (const kw::Rect& r : above) covered = covered || r.containsPoint(p);
        if (!covered) return p;
      }
    }
    return std::nullopt;
  }

  // Events without their time stamps, for comparing two runs of the same path.
  static std::vector<nlohmann::json> untimed(std::vector<nlohmann::json> list) {
    for (auto& e : list) e.erase("t");
    return list;
  }

  // The list without the entries of `kind`.
  static std::vector<nlohmann::json> without(const std::vector<nlohmann::json>& list, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : list)
      if (e.value("kind", "") != kind) out.push_back(e);
    return out;
  }

  static std::vector<nlohmann::json> only(const std::vector<nlohmann::json>& list, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& e : list)
      if (e.value("kind", "") == kind) out.push_back(e);
    return out;
  }

  static nlohmann::json analyticsEvent(const std::string& category, const std::string& action,
                                       const std::string& label) {
    return {{"kind", "analytics"}, {"what", "event"}, {"category", category},
            {"action", action},    {"label", label},  {"value", 0}};
  }

  // The parents' corner's button sound: once, pitch 1, pan 0, gain 1.
  static nlohmann::json clickEvent() {
    return {{"kind", "audio"}, {"op", "effect"}, {"path", "audio/button.mp3"}, {"loop", false}, {"pitch", 1.0},
            {"pan", 0.0},      {"gain", 1.0}};
  }

  // The scene change events among `list`.
  static std::vector<nlohmann::json> sceneChanges(const std::vector<nlohmann::json>& list) {
    return untimed(only(list, "scene"));
  }

  static nlohmann::json fadeTo(const std::string& layer, int r, int g, int b) {
    return {{"kind", "scene"},      {"op", "replace"}, {"layer", layer},
            {"transition", "fade"}, {"duration", 1.0}, {"color", {r, g, b}}};
  }

  int rateCounter() { return engine().store().getIntegerForKey("rateCounter"); }
};

}  // namespace kwtest
