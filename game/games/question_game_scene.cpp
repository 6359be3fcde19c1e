/*
 * Shows a picture, asks what it is and offers three answers that are both spoken and written.
 * takeCategory has to run before buildGame, which takes the title and picture from the stored
 * category and object number. A timed action then calls fn_addOptions, which draws two wrong
 * names, shuffles them with the right one and fades the three in one after another. An option's
 * tag is the zero-based index of its name, while itemNumber and the sound files count from 1,
 * hence the steps of one between them. The right tap leads to the win animation, where a randomly
 * chosen character rises from below and dances.
 */
#include "games/question_game_scene.h"

#include <algorithm>

#include "app/app_shell.h"
#include "app/game_manager.h"
#include "kw/actions.h"
#include "kw/engine.h"
#include "kw/event_listeners.h"

namespace kinderwink {

int QuestionGameScene::currentCategory = 0;
int QuestionGameScene::itemNumber = 0;

namespace {

constexpr int kColors = 16;
constexpr const char* kOptionPicture = "common/bn_categories_1.png";
constexpr const char* kBorderPicture = "common/bn_categories_border.png";
constexpr const char* kOptionFont = "fonts/VogueBold.ttf";
constexpr const char* kNamesList = "category.plist";
// Shown for a name the list does not have; the option still speaks its object's name.
constexpr const char* kPlaceholderName = "?";

// Where the options stand: top, middle, bottom, as fractions of the background off the centre.
constexpr float kOptionX = 0.206f;
// The first entry is also where the right option moves once it has been tapped.
constexpr std::array<float, 3> kOptionY{0.126f, -0.045f, -0.218f};

constexpr std::array<const char*, 15> kQuestions{
    "WHAT  WILD  ANIMAL  IS  THIS?", "WHAT  FARM  ANIMAL  IS  THIS?", "WHAT  SEA  CREATURE  IS  THIS?",
    "WHAT  BIRD  IS  THIS?",         "WHAT  FRUIT  IS  THIS?",        "WHAT  VEGETABLE  IS  THIS?",
    "WHAT  TRANSPORT  IS  THIS?",    "WHAT  SHAPE  IS  THIS?",        "WHAT  PLACE  IS  THIS?",
    "WHAT  SPORT  IS  THIS?",        "WHAT  OCCUPATION  IS  THIS?",   "WHAT  CLOTHING  IS  THIS?",
    "WHAT  BODY  PART  IS  THIS?",   "WHAT  INSECT  IS  THIS?",       "WHAT  FLOWER  IS  THIS?",
};

// Indexed by object number less one, as each colour has its own example object. The ten entries
// match the ten names namesIn gives for this category.
constexpr std::array<const char*, 10> kColorQuestions{
    "WHAT  COLOR  IS  THE  APPLE?",    "WHAT  COLOR  IS  THE  WHALE?",    "WHAT  COLOR  IS  THE  GRASSHOPPER?",
    "WHAT  COLOR  IS  THE  DAFFODIL?", "WHAT  COLOR  IS  THE  ORANGE?",   "WHAT  COLOR  IS  THE  PIG?",
    "WHAT  COLOR  IS  THE  PANTHER?",  "WHAT  COLOR  IS  THE  ELEPHANT?", "WHAT  COLOR  IS  THE  BOAT?",
    "WHAT  COLOR  IS  THE  PLUM?",
};

// The frame colours (borderColor indices) of the top, middle and bottom option, categories 1 to 15.
constexpr std::array<std::array<int, 3>, 15> kPositionColors{{
    {2, 5, 7},
    {6, 7, 8},
    {1, 3, 5},
    {1, 5, 8},
    {1, 2, 3},
    {1, 7, 8},
    {6, 7, 8},
    {1, 3, 4},
    {1, 2, 3},
    {5, 7, 8},
    {1, 2, 7},
    {5, 7, 8},
    {1, 2, 3},
    {1, 2, 7},
    {1, 2, 7},
}};

// The colour category's question ends in "_00" for these objects (their own recording).
bool hasOwnColorQuestion(int object) { return object == 1 || object == 5 || object == 8; }

// "<folder>/category_<c>/<stem><c>_<suffix>", the naming of the category's own files.
std::string categoryFile(const char* folder, int category, const char* stem, const std::string& suffix) {
  // For example, folder "audio/categories", category 16, stem "object_" and suffix "3.mp3" give
  // "audio/categories/category_16/object_16_3.mp3".
  const std::string c = std::to_string(category);
  return std::string(folder) + "/category_" + c + "/" + stem + c + "_" + suffix;
}

// How many names the options are drawn from.
int namesIn(int category) { return category == kColors ? 10 : 20; }

// Number 0 is the category's question and numbers from 1 are the spoken names, so category 3 with
// 7 gives "category_3_7.mp3" in that category's folder.
std::string categoryAudio(int category, int last) {
  return categoryFile("audio/categories", category, "category_", std::to_string(last) + ".mp3");
}

// What chooseCharacter needs to load and animate one dancer. The sheets are pairs of frame list
// and texture, and a dancer's frames may be spread over several of them; frames are numbered from
// 1.
struct Character {
  int tag;
  float scale;
  float frameDelay;
  std::vector<std::pair<const char*, const char*>> sheets;
  const char* framePrefix;  // frame i is <prefix><i>.png
  int frames;
};

// Takes n from 1 to 3; 0 would wrap round in the subtraction and index far outside the array. The
// table is static, so the returned reference stays valid after the call.
const Character& characterFor(unsigned n) {
  static const std::array<Character, 3> characters{{
      {1, 1.0f, 0.04f, {{"common/lulu.plist", "common/lulu.png"}}, "lulu_", 21},
      {2,
       0.9f,
       0.15f,
       {{"common/6_remy1.plist", "common/6_remy1.png"}, {"common/6_remy2.plist", "common/6_remy2.png"}},
       "6_remy_",
       8},
      {3, 1.0f, 0.04f, {{"common/pepper.plist", "common/pepper.png"}}, "pepper_", 15},
  }};
  return characters[n - 1];
}

// Must equal the tag of the second character above, since afterCelebrationStarted recognises it by
// tag.
constexpr int kRemy = 2;

}  // namespace

std::vector<std::string> QuestionGameScene::characterSheets() {
  std::vector<std::string> names;
  // Gathers just the frame lists, without the textures: four names, as the second character has
  // two sheets.
  for (unsigned n = 1; n <= 3; ++n)
    for (const auto& sheet : characterFor(n).sheets) names.emplace_back(sheet.first);
  return names;
}

QuestionGameScene::QuestionGameScene() : GameLayer({"SCREEN: Question", 4.0f, 0.5f}) {}

QuestionGameScene::~QuestionGameScene() = default;

std::shared_ptr<QuestionGameScene> QuestionGameScene::create() { return createGameLayer<QuestionGameScene>(); }

void QuestionGameScene::takeCategory(int category) {
  currentCategory = category;
  // Copied once here, so the title, picture, sounds and right answer of this game all refer to the
  // same object.
  itemNumber = GameManager::getInstance()->questionObject;
}

// Categories 1 to 15 have one question each, whatever the object. In category 16 the object
// chooses it: object 3 asks about the grasshopper. Anything outside the tables gives an empty
// string.
std::string QuestionGameScene::questionFor(int category, int object) {
  if (category >= 1 && category < kColors) return kQuestions[static_cast<std::size_t>(category - 1)];
  if (category == kColors && object >= 1 && object <= static_cast<int>(kColorQuestions.size()))
    return kColorQuestions[static_cast<std::size_t>(object - 1)];
  return "";
}

// Seconds from fn_addQuestion to the first option. Category 16 waits longest; its question is
// followed by a second sound, which fn_playAudio starts two seconds in.
float QuestionGameScene::optionsDelayFor(int category) {
  switch (category) {
    case 1:
    case 2:
    case 3:
    case 13: return 4.0f;
    case kColors: return 4.5f;
    default: return 3.5f;
  }
}

void QuestionGameScene::buildGame() {
  fn_addHeader();
  fn_addQuestion();
}

void QuestionGameScene::fn_addHeader() { addHeader(questionFor(category_, itemNumber)); }

std::string QuestionGameScene::objectVoice() const {
  return categoryFile("audio/categories", category_, "object_", std::to_string(itemNumber) + ".mp3");
}

std::string QuestionGameScene::questionVoice() const {
  if (category_ != kColors) return categoryAudio(category_, 0);
  // Objects 1, 5 and 8 use the file ending in "00" and the other colours share the one ending in
  // "0": object 5 gives "category_16_00.mp3", object 3 "category_16_0.mp3".
  return categoryFile("audio/categories", category_, "category_", hasOwnColorQuestion(itemNumber) ? "00.mp3" : "0.mp3");
}

void QuestionGameScene::fn_playAudio() {
  if (!soundOn()) return;
  playEffect(questionVoice());
  if (category_ != kColors) return;
  // The colour question comes in two parts: the question's voice, then two seconds later the sound
  // of the object itself.
  runAction(kw::sequence({kw::delay(2.0f), kw::callFunc([this] { fn_playCharsound(); })}));
}

void QuestionGameScene::fn_playCharsound() { playEffect(objectVoice()); }

// Lists the sounds in the order they may be needed: the question, the object's sound for colours,
// the right name, the other names, then those of the base class.
std::vector<std::string> QuestionGameScene::soundsAhead() const {
  std::vector<std::string> sounds{questionVoice()};
  if (category_ == kColors) sounds.push_back(objectVoice());
  // The right one's first; the wrong ones are drawn only as the options come.
  sounds.push_back(categoryAudio(category_, itemNumber));
  for (int name = 1; name <= namesIn(category_); ++name)
    if (name != itemNumber) sounds.push_back(categoryAudio(category_, name));
  std::vector<std::string> rest = GameLayer::soundsAhead();
  // Skips the first entry of the base list, so that list must hold at least one.
  sounds.insert(sounds.end(), rest.begin() + 1, rest.end());  // its instruction is the question
  return sounds;
}

void QuestionGameScene::fn_addQuestion() {
  questionPicture_ =
      kw::Sprite::create(categoryFile("categories", category_, "category_", std::to_string(itemNumber) + ".png"));
  questionPicture_->setPosition(visible_.width / 2 - 0.195f * bgW_, visible_.height / 2 - 0.047f * bgH_);
  addChild(questionPicture_, 1);
  questionPicture_->setScale(0.9f);

  auto touch = kw::TouchListener::create();
  touch->swallowTouches = true;
  // A touch outside the picture returns false and is left for other listeners. The listener
  // belongs to the picture's node, so pausing it after the first tap affects the picture and not
  // the layer.
  touch->onTouchBegan = [this](const kw::Touch& t) {
    kw::Sprite* picture = questionPicture_.get();
    if (!picture->boundingBox().containsPoint(convertToNodeSpace(t.location))) return false;
    // The angles 10, -20 and 10 add up to 0, so each 1.2 s round ends upright and the endless
    // repeat doesn't drift.
    picture->runAction(kw::repeatForever(
        kw::sequence({kw::rotateBy(0.3f, 10.0f), kw::rotateBy(0.6f, -20.0f), kw::rotateBy(0.3f, 10.0f)})));
    playEffect("audio/others/sound_object.mp3");
    // One wiggle for the whole game: the picture stops listening after its first tap.
    kw::engine().events().pauseListenersForNode(picture, false);
    return true;
  };
  kw::engine().events().addListener(touch, questionPicture_.get());

  runAction(kw::sequence({kw::delay(optionsDelayFor(category_)), kw::callFunc([this] { fn_addOptions(); })}));
}

// Returns exactly count names and reports in present how many of them came from the list. Callers
// can index the result up to count even when the list is short or missing.
std::vector<std::string> QuestionGameScene::readNames(int count, int& present) const {
  kw::Engine& engine = kw::engine();
  const kw::ValueMap names = engine.files().dictionaryFromFile(kNamesList);
  const auto entry = names.find(std::to_string(category_));
  // Stands in when the category has no entry. It has to be a named local, because list is a
  // reference to it for the rest of the method.
  const kw::ValueVector none;
  const kw::ValueVector& list = entry == names.end() ? none : entry->second.asVector();

  std::vector<std::string> out;
  for (const kw::Value& name : list) {
    out.push_back(name.asString());
    engine.log().writef("%s", out.back().c_str());
  }
  // Capped at count, so surplus names don't widen the draw: 25 names with a count of 20 give 20.
  present = std::min(static_cast<int>(out.size()), count);
  // Without the names the game is still played: the options speak their objects' names and the
  // right one is still there, only the labels show placeholders.
  if (list.empty()) {
    engine.log().writeOnce(std::string(kNamesList) + ":" + std::to_string(category_),
                           std::string(kNamesList) + " has no names for category " + std::to_string(category_));
  } else if (present < count) {
    engine.log().writeOnce(std::string(kNamesList) + ":" + std::to_string(category_),
                           std::string(kNamesList) + " has " + std::to_string(present) + " names for category " +
                               std::to_string(category_) + ", " + std::to_string(count) + " expected");
  }
  // Cuts or pads to size: with a count of 10, a list of 12 loses its last two and a list of 7
  // gains three placeholders.
  out.resize(static_cast<std::size_t>(count), kPlaceholderName);
  return out;
}

// Draws two different indices, neither equal to r, the right one. The loops end only if the range
// holds at least two values besides r, which is what the test on the short list ensures when it
// narrows the range.
std::array<int, 2> QuestionGameScene::drawWrongIndices(int r, int n, int present) {
  // With a short list the wrong names come from the ones that exist, as long as there are two
  // of them besides the right one; otherwise placeholders stand in.
  unsigned range = static_cast<unsigned>(n);
  if (present < n) {
    // The right name counts against the supply only if it is in the list. With five names and r 2,
    // four wrong ones remain and the draw is from 0 to 4. With two names and r 0, one remains, so
    // the draw covers the full n and may hit placeholders.
    const int wrongPresent = present - (r >= 0 && r < present ? 1 : 0);
    if (wrongPresent >= 2) range = static_cast<unsigned>(present);
  }
  int w1 = 0, w2 = 0;
  do w1 = static_cast<int>(random() % range);
  while (w1 == r);
  do w2 = static_cast<int>(random() % range);
  while (w2 == r || w2 == w1);
  return {w1, w2};
}

void QuestionGameScene::fn_addOptions() {
  const int n = namesIn(category_);
  int present = 0;
  const std::vector<std::string> names = readNames(n, present);
  // From object number to list index; this value is also the tag that marks the right button.
  const int r = itemNumber - 1;
  const auto [w1, w2] = drawWrongIndices(r, n, present);
  kw::Log& log = kw::engine().log();
  log.writef("%d", r);
  log.writef("%d", w1);
  log.writef("%d", w2);

  // The right index comes from the object number and isn't drawn within the list, so it is checked
  // here; outside it, the label shows the placeholder.
  auto nameAt = [&names](int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                : std::string(kPlaceholderName);
  };
  // Index and name travel as a pair, so the shuffle below cannot separate a label from the tag
  // that decides its sound and whether it is right.
  std::vector<std::pair<int, std::string>> candidates{{r, nameAt(r)}, {w1, nameAt(w1)}, {w2, nameAt(w2)}};

  // Size 70 at a width of 1920, in proportion otherwise: 35 at 960.
  const float fontSize = visible_.width / 1920 * 70;
  for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
    auto button = kw::Button::create(kOptionPicture, kOptionPicture);
    button->setPosition(visible_.width / 2 + kOptionX * bgW_, visible_.height / 2 + kOptionY[i] * bgH_);
    button->addClickEventListener([this](kw::Button& sender) { bn_option_tapped(sender); });
    addChild(button, 3);
    button->setOpacity(0);
    // Stays off until fn_enableButtons, after the last option has faded in.
    button->setTouchEnabled(false);
    // Lets the fade-out of a wrongly tapped option take its label and border along.
    button->setCascadeOpacityEnabled(true);
    optionButtons_[i] = button;
  }
  for (auto& label : optionLabels_) label = kw::Label::createWithTTF("", kOptionFont, fontSize);

  // Every order of the three is equally likely, so the right one may stand anywhere.
  for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
    const std::size_t k = random() % candidates.size();
    optionLabels_[i]->setString(candidates[k].second);
    optionButtons_[i]->setTag(candidates[k].first);
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(k));
  }

  for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
    kw::Button& button = *optionButtons_[i];
    const kw::Size box = button.boundingBox().size;
    const kw::Vec2 centre{box.width / 2, box.height / 2};
    optionLabels_[i]->setPosition(centre);
    button.addChild(optionLabels_[i]);
    // Remembers which tag stands at which position, top to bottom; bn_option_tapped searches it
    // for the frame colour of the right option.
    optionTags_[i] = button.tag();
    optionLabels_[i]->setOpacity(0);
    // The label carries its button's tag so that bn_option_tapped can find it with getChildByTag.
    optionLabels_[i]->setTag(button.tag());
  }
  for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
    kw::Button& button = *optionButtons_[i];
    const kw::Size box = button.boundingBox().size;
    optionBorders_[i] = kw::Sprite::create(kBorderPicture);
    optionBorders_[i]->setPosition(box.width / 2, box.height / 2);
    button.addChild(optionBorders_[i]);
    optionBorders_[i]->setOpacity(0);
  }

  AppShell* app = AppShell::getDelegate();
  if (category_ == kColors) {
    // Each colour's name is written in that colour.
    for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
      // In category 16 the tag is the index of the colour itself, so the colour follows the name
      // wherever the shuffle put it. In the other categories it belongs to the position.
      const kw::Color3B colour = app->borderColor16(optionButtons_[i]->tag());
      optionBorders_[i]->setColor(colour);
      optionLabels_[i]->setColor(colour);
    }
  } else if (category_ >= 1 && category_ < kColors) {
    // Kept in the member for the tap handler: for category 1 the top, middle and bottom options
    // take colours 2, 5 and 7.
    positionColors_ = kPositionColors[static_cast<std::size_t>(category_ - 1)];
    for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
      const kw::Color3B colour = app->borderColor(positionColors_[i]);
      optionBorders_[i]->setColor(colour);
      optionLabels_[i]->setColor(colour);
    }
  }

  auto fadeInOption = [this](std::size_t i) {
    return kw::callFunc([this, i] { fn_fadeinOptions(*optionButtons_[i], *optionLabels_[i], *optionBorders_[i]); });
  };
  // The options start at 0, 1.5 and 3 s and become touchable at 3.5 s. That order matters: a right
  // tap drops the other two buttons, and the fade-in steps dereference all three, so no tap may be
  // accepted before the last step has run.
  runAction(kw::sequence({fadeInOption(0), kw::delay(1.5f), fadeInOption(1), kw::delay(1.5f), fadeInOption(2),
                          kw::delay(0.5f), kw::callFunc([this] { fn_enableButtons(); })}));
}

void QuestionGameScene::fn_fadeinOptions(kw::Button& button, kw::Label& label, kw::Sprite& border) {
  kw::engine().log().writef("%d", button.tag());
  // The tag counts from 0 and the recordings from 1, so the option tagged 4 speaks file 5.
  playEffect(categoryAudio(category_, button.tag() + 1));
  button.runAction(kw::fadeIn(0.5f));
  label.runAction(kw::fadeIn(0.5f));
  border.runAction(kw::fadeIn(0.5f));
}

void QuestionGameScene::fn_enableButtons() {
  for (auto& button : optionButtons_)
    if (button) button->setTouchEnabled(true);
}

// A wrong tap just fades its option and leaves the game running. The right tap takes away the
// other options, moves the chosen one to the top place and starts the win animation.
void QuestionGameScene::bn_option_tapped(kw::Button& sender) {
  const int t = sender.tag();
  kw::Engine& engine = kw::engine();
  if (t != itemNumber - 1) {
    engine.analytics().logEvent("QUESTION GAME", "button tap", "tapped on WRONG option", 0);
    playWrongVoice();
    // It stays touchable where it was: another tap there answers wrong again.
    sender.runAction(kw::fadeOut(0.5f));
    return;
  }

  engine.analytics().logEvent("QUESTION GAME", "button tap", "tapped on RIGHT option", 0);
  playEffect(categoryAudio(category_, t + 1));
  int colourIndex = 0;
  // Turns the tag back into a position, because the frame colours of categories 1 to 15 go by
  // place. In category 16 the result isn't used; the colour comes from the tag.
  for (std::size_t i = 0; i < optionButtons_.size(); ++i) {
    if (optionTags_[i] != t) continue;
    colourIndex = positionColors_[i];
    break;
  }
  sender.setTouchEnabled(false);
  for (auto& button : optionButtons_) {
    if (!button || button.get() == &sender) continue;
    button->removeFromParent(true);
    // Removing the button from the layer is not enough to release it, since this array shares
    // ownership. The empty slot is why fn_enableButtons checks each pointer.
    button.reset();
  }
  sender.runAction(kw::moveTo(0.5f, {visible_.width / 2 + kOptionX * bgW_, visible_.height / 2 + kOptionY[0] * bgH_}));
  AppShell* app = AppShell::getDelegate();
  // The button is filled with the colour its frame and label had, so the label turns white below
  // to stand out from it.
  sender.setColor(category_ == kColors ? app->borderColor16(t) : app->borderColor(colourIndex));
  if (auto* label = kw::nodeAs<kw::Label>(sender.getChildByTag(t))) label->setColor(kw::kWhite);
  // As long as the move, so the win animation starts when the option has reached the top place.
  runAction(kw::sequence({kw::delay(0.5f), kw::callFunc([this] { fn_playWinAnimation(); })}));
  if (repeatButton_) repeatButton_->setVisible(false);
}

void QuestionGameScene::startCelebration() {
  playEffect("audio/others/sfx_win.mp3");
  if (repeatButton_) repeatButton_->setTouchEnabled(false);
}

void QuestionGameScene::afterWinAnimationSetUp() { chooseCharacter(); }

// Prepares one of three characters at random: loads its sheets, shows its first frame, collects
// the dance and parks it out of sight. Movement comes later, in afterCelebrationStarted and
// afterBurst.
void QuestionGameScene::chooseCharacter() {
  character_ = kw::make<kw::Sprite>();
  const unsigned n = random() % 3 + 1;
  const Character& who = characterFor(n);
  kw::SpriteFrameCache& cache = kw::engine().spriteFrames();
  // Has to come before the frames are asked for by name, as they are looked up among those the
  // sheets supply.
  for (const auto& [frames, texture] : who.sheets) cache.addSpriteFramesWithFile(frames, texture);

  character_->setTag(who.tag);
  character_->setScale(who.scale);
  // Stored because the dance starts only in afterBurst, when the chosen entry is no longer at
  // hand.
  characterFrameDelay_ = who.frameDelay;
  auto frameName = [&who](int i) { return who.framePrefix + std::to_string(i) + ".png"; };
  character_->setSpriteFrame(frameName(1));
  characterFrames_.clear();
  for (int i = 1; i <= who.frames; ++i) {
    // A frame the sheet lacks is left out of the dance rather than shown as a hole.
    if (auto frame = cache.getSpriteFrameByName(frameName(i))) characterFrames_.push_back(std::move(frame));
  }
  // Read after the scale and the first frame are set, since both decide the height.
  const float h = character_->boundingBox().size.height;
  // It waits just below the bottom edge, under the options.
  character_->setPosition(visible_.width / 2 + kOptionX * bgW_, -h / 2);
  addChild(character_, 20);
}

void QuestionGameScene::afterCelebrationStarted() {
  if (!character_) return;
  const float h = character_->boundingBox().size.height;
  const kw::Vec2 at = character_->position();
  // The character waits with its centre at -h/2, so rising by h stands it on the bottom edge: with
  // a height of 400 it goes from -200 to 200. The second character gets 2% more and ends at 208.
  const float rise = character_->tag() == kRemy ? h + 0.02f * h : h;
  character_->runAction(kw::moveTo(0.5f, {at.x, at.y + rise}));
}

void QuestionGameScene::afterBurst() {
  // The dance goes on after the hand-off, until the controller takes the layer away.
  if (character_ && !characterFrames_.empty())
    character_->runAction(kw::repeatForever(kw::animate(characterFrames_, characterFrameDelay_)));
}

void QuestionGameScene::handOff(GameHost& host) { host.fn_removeQuestionGame(); }

}  // namespace kinderwink
