#include "ad_placeholders.h"

#include <algorithm>
#include <cmath>

#include "kw/engine.h"
#include "kw/event_listeners.h"

namespace kinderwink {

bool AdPlaceholders::callStaticVoid(const std::string& method) {
  kw::Log& log = kw::engine().log();
  if (method == "showKidozFeed") {
    feed_ = true;
  } else if (method == "hideKidozFeed") {
    feed_ = false;
  } else if (method == "showKidozInterstitial") {
    if (interstitialShown()) {
      log.write("Host request: showKidozInterstitial (one is already shown; ignored)");
      return true;
    }
    interstitialLeft_ = kInterstitialSeconds;
    closePressed_ = false;
  } else {
    log.write("Host request: " + method + " (no such method)");
    return false;
  }
  log.write("Host request: " + method + (drawn_ ? " (placeholder shown)" : ""));
  return true;
}

void AdPlaceholders::update(double seconds) {
  if (!interstitialShown()) return;
  interstitialLeft_ -= seconds;
  if (interstitialLeft_ <= 0) closeInterstitial("closed itself");
}

void AdPlaceholders::closeInterstitial(const char* how) {
  interstitialLeft_ = 0;
  closePressed_ = false;
  kw::engine().log().write(std::string("Interstitial placeholder ") + how);
}

AdPlaceholders::Layout AdPlaceholders::layout() const {
  const float w = frame_.width, h = frame_.height;
  Layout l;
  l.strip = {{0, 0}, {w, std::max(36.0f, h * 0.07f)}};
  l.card = {{w * 0.15f, h * 0.15f}, {w * 0.7f, h * 0.7f}};
  const float side = std::max(40.0f, h * 0.08f);
  l.close = {{l.card.maxX() - side - 12, l.card.maxY() - side - 12}, {side, side}};
  return l;
}

bool AdPlaceholders::touch(kw::TouchPhase phase, int, kw::Vec2 point) {
  if (!drawn_) return false;
  const Layout l = layout();
  if (interstitialShown()) {
    // The card covers the game: every touch is the card's.
    if (phase == kw::TouchPhase::Began) closePressed_ = l.close.containsPoint(point);
    if (phase == kw::TouchPhase::Ended && closePressed_ && l.close.containsPoint(point)) {
      closeInterstitial("closed with its close button");
    }
    if (phase == kw::TouchPhase::Cancelled) closePressed_ = false;
    return true;
  }
  if (phase == kw::TouchPhase::Began && feed_ && l.strip.containsPoint(point)) {
    kw::engine().log().write("Feed placeholder tapped");
    return true;
  }
  return phase != kw::TouchPhase::Began;  // the rest of a touch it took
}

bool AdPlaceholders::key(int code, bool pressed) {
  if (!drawn_ || !interstitialShown() || code != kw::key::kBack) return false;
  if (pressed) closeInterstitial("closed with the back key");
  return true;
}

const kw::Texture* AdPlaceholders::text(const std::string& line, float pixels) {
  const std::string key = std::to_string(std::lround(pixels)) + ":" + line;
  if (auto found = texts_.find(key); found != texts_.end()) return found->second.get();
  if (texts_.size() > 32) texts_.clear();
  kw::TextRequest request;
  request.size = pixels;  // the font service's own face
  request.text = line;
  auto texture = kw::TextureCache::fromImage("overlay:" + line, kw::engine().fonts().render(request, 1.0f));
  return texts_.emplace(key, std::move(texture)).first->second.get();
}

void AdPlaceholders::drawText(kw::DrawList& list, const std::string& line, float pixels, kw::Vec2 centre,
                              kw::Color3B color) {
  const kw::Texture* t = text(line, pixels);
  if (!t) return;
  const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
  const float x = std::round(centre.x - w / 2), y = std::round(centre.y - h / 2);
  kw::DrawQuad q;
  q.texture = t;
  q.source = {{0, 0}, {w, h}};
  q.corners[0] = {x, y};
  q.corners[1] = {x + w, y};
  q.corners[2] = {x + w, y + h};
  q.corners[3] = {x, y + h};
  q.color = {color.r, color.g, color.b, 255};
  list.add(q);
}

void AdPlaceholders::draw(kw::DrawList& list, kw::Size frame) {
  frame_ = frame;
  if (!drawn_) return;
  const Layout l = layout();
  if (interstitialShown()) {
    list.addRect({{0, 0}, {frame.width, frame.height}}, {0, 0, 0, 170});
    list.addRect(l.card, {255, 250, 235, 255});
    list.addRect({{l.card.minX(), l.card.maxY() - 8}, {l.card.size.width, 8}}, {255, 170, 0, 255});
    const float big = std::max(20.0f, frame.height * 0.06f), small = std::max(14.0f, frame.height * 0.03f);
    const float cx = l.card.midX();
    drawText(list, "AD PLACEHOLDER", big, {cx, l.card.midY() + big}, {60, 60, 60});
    drawText(list, "Kidoz interstitial: the host shows an ad here", small, {cx, l.card.midY() - small * 0.5f},
             {90, 90, 90});
    const int left = static_cast<int>(std::ceil(interstitialLeft_));
    drawText(list, "closes by itself in " + std::to_string(left) + " s", small, {cx, l.card.midY() - small * 2.5f},
             {90, 90, 90});
    list.addRect(l.close, {220, 60, 60, 255});
    drawText(list, "X", l.close.size.height * 0.6f, {l.close.midX(), l.close.midY()}, {255, 255, 255});
    return;
  }
  if (feed_) {
    list.addRect(l.strip, {40, 40, 60, 215});
    list.addRect({{0, l.strip.maxY() - 3}, {frame.width, 3}}, {255, 170, 0, 255});
    drawText(list, "AD PLACEHOLDER  -  Kidoz feed: the host shows ads in this strip", l.strip.size.height * 0.45f,
             {l.strip.midX(), l.strip.midY()}, {255, 255, 255});
  }
}

}  // namespace kinderwink
