#pragma once

#include "app/settings.h"
#include "kw/application.h"
#include "kw/director.h"
#include "kw/geometry.h"

namespace kinderwink {

// The design resolution chosen for a frame size.
struct DesignResolution {
  kw::Size size;
  kw::ResolutionPolicy policy;
};

// The first row of the table that holds for the frame (in pixels) decides.
DesignResolution chooseDesignResolution(kw::Size frame);

// The application object: launches the game and carries the shared palettes and counters.
// The platform glue makes exactly one, before the engine asks for the context attributes.
class AppShell : public kw::Application {
 public:
  explicit AppShell(Settings settings = {});
  ~AppShell() override;
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // The running application, or nothing before it is made.
  static AppShell* getDelegate();
  const Settings& settings() const { return settings_; }

  void initGLContextAttrs() override;              // 8/8/8/8 colour, 24 depth, 8 stencil
  bool applicationDidFinishLaunching() override;   // the launch sequence; always true
  void applicationDidEnterBackground() override;   // stops the frame loop, nothing else
  void applicationWillEnterForeground() override;  // starts it again

  kw::Color3B chooseColor();             // colour of the game manager's current category
  kw::Color3B borderColor(int index);    // option-frame palette, 1 to 8
  kw::Color3B borderColor16(int index);  // colour-category palette, 0 to 9

  // Each reads its stored key, writes the next value and saves the store at once; the two ad
  // counters are AdPacing's.
  void incRateCounter();           // "rateCounter": 1, 2, 3, 1, ...
  void incKidozCounterComplete();  // "kidozCounter-Completed": 0, 1, 2, 0, ...
  void incKidozCounterAbort();     // "kidozCounter-Aborted": 0, 1, 2, 3, 0, ...

 private:
  // The parents' sound switches that were turned off stay off in this run.
  void applyStoredSoundSwitches();

  Settings settings_;
};

}  // namespace kinderwink
