/*
 * Prepares and plays the win celebration for every GameLayer. fn_setWinAnimation has to run first:
 * it fills the shared frame cache and adds the hidden blast sprites that the other steps use.
 * fn_playWinAnimation then collects the frames and starts a timed sequence, in which fn_blastM
 * shows the blasts and fn_removeLayer ends the layer. Subclasses join in through the hooks called
 * between these steps.
 */
#include <array>
#include <cstdio>
#include <utility>

#include "app/game_manager.h"
#include "games/game_layer.h"
#include "kw/actions.h"
#include "kw/engine.h"

namespace kinderwink {

namespace {
constexpr int kBlastFrames = 24;
constexpr float kBlastFrameDelay = 0.04f;
// Counted from fn_blastM. One round of a blast takes 24 * 0.04 = 0.96 s, so the layer goes just
// before the second round ends at 1.92 s.
constexpr float kBurstToRemoval = 1.9f;
constexpr std::array<std::pair<const char*, const char*>, 3> kBlastSheets{{
    {"common/blast_02.plist", "common/blast_02.png"},
    {"common/blast_03.plist", "common/blast_03.png"},
    {"common/blast_04.plist", "common/blast_04.png"},
}};

std::string frameName(const char* sheet, int i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s_%d.png", sheet, i);
  return name;
}
}  // namespace

std::vector<std::string> GameLayer::celebrationSheets() {
  std::vector<std::string> names;
  for (const auto& sheet : kBlastSheets) names.emplace_back(sheet.first);
  return names;
}

std::vector<std::string> GameLayer::celebrationPictures() {
  std::vector<std::string> names;
  for (const auto& sheet : kBlastSheets) names.emplace_back(sheet.second);
  return names;
}

void GameLayer::fn_setWinAnimation() {
  kw::SpriteFrameCache& cache = kw::engine().spriteFrames();
  // This empties the whole shared cache, so frames a subclass wants for its own win must be added
  // later, as in afterWinAnimationSetUp.
  cache.removeSpriteFrames();
  for (const auto& [frames, texture] : kBlastSheets) cache.addSpriteFramesWithFile(frames, texture);

  const float cx = visible_.width / 2, cy = visible_.height / 2;
  // Offsets from the screen's centre in shares of bgW_ and bgH_. The order matters: fn_blastM
  // pairs its frame lists with these places by index.
  const kw::Vec2 places[5] = {{cx - 0.276f * bgW_, cy + 0.24f * bgH_},
                              {cx - 0.224f * bgW_, cy - 0.217f * bgH_},
                              {cx + 0.183f * bgW_, cy + 0.221f * bgH_},
                              {cx + 0.245f * bgW_, cy - 0.24f * bgH_},
                              {cx, cy}};
  for (std::size_t i = 0; i < blasts_.size(); ++i) {
    blasts_[i] = kw::Sprite::createWithSpriteFrameName("02_1.png");
    blasts_[i]->setPosition(places[i]);
    addChild(blasts_[i], 20);
  }
  blasts_[4]->setScale(1.5f);
  for (auto& b : blasts_) b->setVisible(false);
  afterWinAnimationSetUp();
}

void GameLayer::fn_playWinAnimation() {
  decodeAhead(true);
  // Emptied because the loop below appends; a repeated call would otherwise double the rounds.
  blastFrames02_.clear();
  blastFrames03_.clear();
  blastFrames04_.clear();
  startCelebration();
  kw::SpriteFrameCache& cache = kw::engine().spriteFrames();
  for (int i = 1; i <= kBlastFrames; ++i) {
    blastFrames02_.push_back(cache.getSpriteFrameByName(frameName("02", i)));
    blastFrames03_.push_back(cache.getSpriteFrameByName(frameName("03", i)));
    blastFrames04_.push_back(cache.getSpriteFrameByName(frameName("04", i)));
  }
  afterCelebrationStarted();
  runAction(kw::sequence({kw::delay(traits_.celebrationLeadIn), kw::callFunc([this] { fn_blastM(); }),
                          kw::delay(kBurstToRemoval), kw::callFunc([this] { fn_removeLayer(); })}));
}

void GameLayer::fn_blastM() {
  for (auto& b : blasts_) b->setVisible(true);
  const std::vector<std::shared_ptr<kw::SpriteFrame>>* lists[5] = {&blastFrames03_, &blastFrames04_, &blastFrames04_,
                                                                   &blastFrames03_, &blastFrames02_};
  for (std::size_t i = 0; i < blasts_.size(); ++i)
    blasts_[i]->runAction(kw::repeatForever(kw::animate(*lists[i], kBlastFrameDelay)));
  afterBurst();
}

}  // namespace kinderwink
