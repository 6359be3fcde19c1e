#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kw/action.h"
#include "kw/geometry.h"

namespace kw {

struct SpriteFrame;

// Factories for the actions nodes run. Durations are in seconds.
ActionPtr delay(float seconds);
ActionPtr callFunc(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> steps);
ActionPtr spawn(std::vector<ActionPtr> parts);
ActionPtr repeat(ActionPtr action, unsigned times);
ActionPtr repeatForever(ActionPtr action);
ActionPtr moveTo(float seconds, Vec2 to);
ActionPtr moveBy(float seconds, Vec2 by);
ActionPtr scaleTo(float seconds, float scale);
ActionPtr scaleTo(float seconds, float sx, float sy);
ActionPtr scaleBy(float seconds, float factor);
ActionPtr rotateBy(float seconds, float degrees);
ActionPtr rotateTo(float seconds, float degrees);
// A turn about the vertical axis, in degrees (card turns).
ActionPtr rotateYBy(float seconds, float degrees);
ActionPtr rotateYTo(float seconds, float degrees);
ActionPtr fadeIn(float seconds);
ActionPtr fadeOut(float seconds);
ActionPtr fadeTo(float seconds, unsigned char opacity);
ActionPtr tintTo(float seconds, Color3B color);
// Shows the frames in turn, `frameDelay` seconds each (on sprites).
ActionPtr animate(std::vector<std::shared_ptr<SpriteFrame>> frames, float frameDelay,
                  bool restoreOriginalFrame = false);
// Fast at first, slowing to the end; rate 2 and up bends more.
ActionPtr easeOut(ActionPtr action, float rate = 2.0f);
ActionPtr easeIn(ActionPtr action, float rate = 2.0f);
ActionPtr easeInOut(ActionPtr action, float rate = 2.0f);
ActionPtr show();
ActionPtr hide();
ActionPtr removeSelf();

}  // namespace kw
