#include "random_moves.h"

#include <array>

#include "knowing_moves.h"
#include "kw/event_listeners.h"
#include "kw/scene.h"
#include "play/category_scene.h"
#include "screen_targets.h"

namespace kwmonkey {

namespace {

enum class Kind { Knowing, TapTarget, TapAnywhere, Drag, Fingers, Stray, Back, OtherKey, Wait };

struct Weighted {
  Kind kind;
  int playful;  // weight for a child trying everything
  int focused;  // weight for a child playing the games through
};

constexpr std::array<Weighted, 9> kMix = {{{Kind::Knowing, 240, 850},
                                           {Kind::TapTarget, 300, 30},
                                           {Kind::TapAnywhere, 80, 20},
                                           {Kind::Drag, 120, 20},
                                           {Kind::Fingers, 80, 20},
                                           {Kind::Stray, 40, 5},
                                           {Kind::Back, 30, 0},
                                           {Kind::OtherKey, 10, 0},
                                           {Kind::Wait, 100, 55}}};

Kind drawKind(Mood mood, MonkeyRandom& random) {
  auto weight = [mood](const Weighted& w) { return mood == Mood::Focused ? w.focused : w.playful; };
  int total = 0;
  for (const auto& w : kMix) total += weight(w);
  int pick = static_cast<int>(random.below(static_cast<std::size_t>(total)));
  for (const auto& w : kMix) {
    if (pick < weight(w)) return w.kind;
    pick -= weight(w);
  }
  return Kind::Wait;
}

// Zero a quarter of the time (the next step in the same frame), often a frame or up to a
// second, now and then long enough for every animation and hand-off to finish.
double drawWait(MonkeyRandom& random) {
  const double r = random.unit();
  if (r < 0.25) return 0;
  if (r < 0.50) return 1.0 / 60.0;
  if (r < 0.85) return random.between(0, 1);
  if (r < 0.97) return random.between(1, 3);
  return random.between(3, 10);
}

kw::Vec2 anywhere(kw::Size visible, MonkeyRandom& random) {
  // A little past the edges too: fingers slip off the screen.
  return {static_cast<float>(random.between(-20, visible.width + 20)),
          static_cast<float>(random.between(-20, visible.height + 20))};
}

// A point on a random touchable thing, or anywhere when there is none.
kw::Vec2 somewhere(const std::vector<Target>& targets, kw::Size visible, MonkeyRandom& random, std::string& what) {
  if (targets.empty() || random.chance(0.15)) {
    what += " anywhere";
    return anywhere(visible, random);
  }
  const Target& t = targets[random.below(targets.size())];
  what += " " + nameOf(*t.node);
  return random.inside(t.box);
}

Move fingers(const std::vector<Target>& targets, kw::Size visible, MonkeyRandom& random) {
  Move move{"fingers", {}, -1, 0};
  const int count = 2 + static_cast<int>(random.below(3));
  std::vector<kw::Vec2> at;
  for (int id = 0; id < count; ++id) {
    at.push_back(somewhere(targets, visible, random, move.what));
    move.touches.push_back({kw::TouchPhase::Began, at.back(), id, static_cast<int>(random.below(3))});
  }
  const int moves = static_cast<int>(random.below(6));
  for (int m = 0; m < moves; ++m) {
    const int id = static_cast<int>(random.below(static_cast<std::size_t>(count)));
    at[static_cast<std::size_t>(id)] =
        at[static_cast<std::size_t>(id)] +
        kw::Vec2{static_cast<float>(random.between(-60, 60)), static_cast<float>(random.between(-60, 60))};
    move.touches.push_back(
        {kw::TouchPhase::Moved, at[static_cast<std::size_t>(id)], id, static_cast<int>(random.below(2))});
  }
  // Lifted in a shuffled order; now and then the platform cancels one.
  std::vector<int> order;
  for (int id = 0; id < count; ++id) order.push_back(id);
  for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[random.below(i)]);
  for (int id : order) {
    const auto phase = random.chance(0.1) ? kw::TouchPhase::Cancelled : kw::TouchPhase::Ended;
    move.touches.push_back({phase, at[static_cast<std::size_t>(id)], id, static_cast<int>(random.below(3))});
  }
  return move;
}

// The rest of a touch whose start the game never saw (it began during a fade, which drops
// touches). Never a start without an end: every finger is lifted in the end.
bool inGame(kw::Scene& scene) {
  return !scene.children().empty() && kw::nodeAs<kinderwink::CategoryScene>(scene.children().front().get());
}

Move stray(kw::Size visible, MonkeyRandom& random) {
  static constexpr kw::TouchPhase phases[] = {kw::TouchPhase::Moved, kw::TouchPhase::Ended, kw::TouchPhase::Cancelled};
  Move move{"stray touch", {}, -1, 0};
  move.touches.push_back({phases[random.below(3)], anywhere(visible, random), static_cast<int>(random.below(6)), 0});
  return move;
}

Move drag(const std::vector<Target>& targets, kw::Size visible, MonkeyRandom& random) {
  Move move{"drag", {}, -1, 0};
  const kw::Vec2 from = somewhere(targets, visible, random, move.what);
  move.what += " to";
  const kw::Vec2 to = random.chance(0.5) ? somewhere(targets, visible, random, move.what) : anywhere(visible, random);
  appendStroke(move, from, to, static_cast<int>(random.below(36)), 0, random.chance(0.05));
  return move;
}

Move inputFor(Kind kind, Mood mood, kw::Scene* scene, kw::Size visible, MonkeyRandom& random) {
  const std::vector<Target> targets = scene ? touchableTargets(*scene) : std::vector<Target>{};
  switch (kind) {
    case Kind::Knowing:
      if (scene)
        if (auto move = knowingMove(*scene, random)) return *move;
      // Nothing to do in the game (a celebration, a hand-off): a focused child waits for it.
      if (mood == Mood::Focused && scene && inGame(*scene)) return Move{"wait for the game", {}, -1, 0};
      [[fallthrough]];
    case Kind::TapTarget: {
      Move move{"tap", {}, -1, 0};
      const kw::Vec2 at = somewhere(targets, visible, random, move.what);
      appendStroke(move, at, at, 0, 0);
      return move;
    }
    case Kind::TapAnywhere: {
      Move move{"tap anywhere", {}, -1, 0};
      const kw::Vec2 at = anywhere(visible, random);
      appendStroke(move, at, at, 0, 0);
      return move;
    }
    case Kind::Drag: return drag(targets, visible, random);
    case Kind::Fingers: return fingers(targets, visible, random);
    case Kind::Stray: return stray(visible, random);
    case Kind::Back: return Move{"back key", {}, kw::key::kBack, 0};
    case Kind::OtherKey: return Move{"key", {}, static_cast<int>(random.below(300)), 0};
    case Kind::Wait: break;
  }
  return Move{"wait", {}, -1, 0};
}

}  // namespace

Move chooseMove(kw::Scene* scene, kw::Size visible, Mood mood, MonkeyRandom& random) {
  const Kind kind = drawKind(mood, random);
  Move move = inputFor(kind, mood, scene, visible, random);
  // A child who knows the game watches what the move did before the next one.
  move.waitSeconds = kind == Kind::Knowing ? random.between(0.3, 1.2) : drawWait(random);
  return move;
}

}  // namespace kwmonkey
