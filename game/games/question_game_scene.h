#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "games/game_layer.h"

namespace kinderwink {

// The question after every mini-game: the mini-game's object in a picture, the question in the
// header (spoken), and three named options fading in one by one. A wrong option fades away with
// a wrong voice; the right one glides to the top, and the celebration brings up a dancing
// character before the layer goes back to the controller.
class QuestionGameScene : public GameLayer {
 public:
  QuestionGameScene();
  ~QuestionGameScene() override;
  // The layer factory: a new layer, built; nothing when it cannot be built.
  static std::shared_ptr<QuestionGameScene> create();
  std::string typeName() const override { return "QuestionGameScene"; }

  // The sprite sheets of every character a won question may bring up.
  static std::vector<std::string> characterSheets();

  // The category being played, set by every new layer.
  static int currentCategory;
  // The object asked about; the right option shows the name at index itemNumber - 1.
  static int itemNumber;

  void fn_addHeader();    // title label with the question, repeat button
  void fn_addQuestion();  // the picture and its one-tap wiggle; schedules fn_addOptions
  void fn_addOptions();   // draws, builds and lays out the three options
  void fn_fadeinOptions(kw::Button& button, kw::Label& label, kw::Sprite& border);  // one option in, named
  void fn_enableButtons();                                                          // the options become touchable
  void bn_option_tapped(kw::Button& sender);                                        // judges the answer
  void fn_playAudio() override;  // the question; in the colour category the object's name 2 s later
  // The question, then the options' names (any of the category's may be drawn), then the rest.
  std::vector<std::string> soundsAhead() const override;
  void fn_playCharsound();  // the object's name (colour category)

  // The question of a category (and, in the colour category, of an object); "" when there is none.
  static std::string questionFor(int category, int object);
  // How long the picture stands alone before the options come, in seconds.
  static float optionsDelayFor(int category);

  // --- for tools and tests: what is on screen
  kw::Sprite* questionPicture() const { return questionPicture_.get(); }
  // Position 1 top, 2 middle, 3 bottom; nothing before the options come or once removed.
  kw::Button* optionButton(int position) const { return optionButtons_[slot(position)].get(); }
  kw::Label* optionLabel(int position) const { return optionLabels_[slot(position)].get(); }
  kw::Sprite* optionBorder(int position) const { return optionBorders_[slot(position)].get(); }
  int optionTag(int position) const { return optionTags_[slot(position)]; }
  kw::Sprite* character() const { return character_.get(); }

 protected:
  void takeCategory(int category) override;
  void buildGame() override;
  void afterWinAnimationSetUp() override;
  void startCelebration() override;
  void afterCelebrationStarted() override;
  void afterBurst() override;
  void handOff(GameHost& host) override;

 private:
  static std::size_t slot(int position) { return static_cast<std::size_t>(position - 1); }
  // The category's names from "category.plist", exactly as many as the game can ask for; the
  // missing ones are placeholders. `present` tells how many of them are real.
  std::vector<std::string> readNames(int count, int& present) const;
  // Draws the two wrong list indices for the right index r among n names.
  std::array<int, 2> drawWrongIndices(int r, int n, int present);
  void chooseCharacter();
  std::string questionVoice() const;
  std::string objectVoice() const;  // the object's name (colour category)

  std::array<int, 3> positionColors_{};  // borderColor index of the top, middle, bottom option
  std::array<int, 3> optionTags_{};      // list index shown by the top, middle, bottom option
  float characterFrameDelay_ = 0.04f;
  std::shared_ptr<kw::Sprite> questionPicture_;
  std::array<std::shared_ptr<kw::Sprite>, 3> optionBorders_;
  std::shared_ptr<kw::Sprite> character_;
  std::array<std::shared_ptr<kw::Button>, 3> optionButtons_;
  std::array<std::shared_ptr<kw::Label>, 3> optionLabels_;
  std::vector<std::shared_ptr<kw::SpriteFrame>> characterFrames_;
};

}  // namespace kinderwink
