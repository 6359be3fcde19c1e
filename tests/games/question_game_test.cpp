/*
 * Checks the question game from its first spoken sentence to the hand-off, in a headless runtime
 * fed with a small content pack made for the suite, so that sizes, frames and names are known. The
 * suite writes the pack once and points KINDERWINK_RESOURCES at it. A test queues the random
 * draws, puts a question layer on stage, moves the clock to moments counted from t0_, and compares
 * the events and nodes it finds. The character is drawn at creation, the wrong options and their
 * deal when the options come, so scripted values must stand in that order. The hand-off test goes
 * through the category controller instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "game_fixture.h"
#include "games/big_small_game_scene.h"
#include "games/question_game_scene.h"
#include "harness/category_controller.h"
#include "kw/event_listeners.h"
#include "kw/label.h"
#include "play/category_scene.h"

namespace {

namespace fs = std::filesystem;
using kinderwink::AppShell;
using kinderwink::QuestionGameScene;
using nlohmann::json;

constexpr double kFrame = 1.0 / 60;
// Things happen on whole frames, so a moment is checked with two frames, about 0.033 seconds, of
// room to either side.
constexpr double kSlack = 2 * kFrame;

// --- a content pack of our own, so sizes, sheets and names are known -----------------------

void writeFile(const fs::path& path, const std::string& bytes) {
  // The folder is made first, as an ofstream does not make one. Opening the file empties an old
  // one, which lets the names list be written again over the last one.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A one-colour 8-bit BMP; the image decoder reads a file by its content, whatever its name.
std::string bmp(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 150 would take 152, while the 1000
  // and 300 used here need no padding.
  const int row = (width + 3) / 4 * 4;
  const int pixels = row * height;
  // 14 bytes of file header, 40 of info header and a single 4-byte palette entry, so the pixels
  // begin at byte 58.
  const int offset = 14 + 40 + 4;
  std::string out;
  // BMP numbers are little-endian: the low byte goes first, and u32 writes its low half first for
  // the same reason.
  auto u16 = [&out](unsigned v) { out += char(v & 0xff), out += char((v >> 8) & 0xff); };
  auto u32 = [&u16](unsigned v) { u16(v & 0xffff), u16(v >> 16); };
  out += "BM";
  u32(unsigned(offset + pixels)), u32(0), u32(unsigned(offset));
  u32(40), u32(unsigned(width)), u32(unsigned(height)), u16(1), u16(8), u32(0), u32(unsigned(pixels));
  // The 1 says that the palette holds one colour; a 0 would mean the full 256 entries of an 8-bit
  // image and would not fit the offset.
  u32(2835), u32(2835), u32(1), u32(0);
  // The length is passed because the entry ends in a zero byte, at which a plain C string would
  // stop. The pixels after it are all index 0, this one colour.
  out += std::string("\x80\xc0\xe0\x00", 4);
  out += std::string(std::size_t(pixels), '\0');
  return out;
}

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A sheet whose frames are `prefix`first..last, each w × h points (its texture is left missing).
std::string sheet(const std::string& prefix, int first, int last, int w, int h) {
  // Frame size and source size are the same and the offset is zero, so a frame counts as untrimmed
  // and has exactly w by h points. Both ends of the range are included: 5 and 8 give four frames.
  const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
  std::string frames;
  for (int i = first; i <= last; ++i)
    frames += "<key>" + prefix + std::to_string(i) + ".png</key><dict><key>frame</key><string>{{0,0}," + size +
              "}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key>"
              "<string>" +
              size + "</string></dict>";
  return plist("<dict><key>frames</key><dict>" + frames +
               "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>");
}

// Object 7 of category 5 is C5 OBJECT 7. The category in front lets a test pick these names out of
// the game's log.
std::string nameOf(int category, int object) {
  return "C" + std::to_string(category) + " OBJECT " + std::to_string(object);
}

// The names list: for each category its names, or a value that is not a list of names.
std::string namesPlist(const std::map<int, std::vector<std::string>>& lists) {
  // The names go into the XML as they are, so they must hold no ampersand or angle bracket.
  std::string body = "<dict>";
  for (const auto& [category, names] : lists) {
    body += "<key>" + std::to_string(category) + "</key><array>";
    for (const auto& n : names) body += "<string>" + n + "</string>";
    body += "</array>";
  }
  return plist(body + "</dict>");
}

// Complete lists: 20 names for categories 1 to 15 and 10 for the colours, in object order, so
// index 0 holds object 1.
std::map<int, std::vector<std::string>> fullNames() {
  std::map<int, std::vector<std::string>> lists;
  for (int c = 1; c <= 16; ++c)
    for (int i = 1; i <= (c == 16 ? 10 : 20); ++i) lists[c].push_back(nameOf(c, i));
  return lists;
}

// What a character is expected to look like: w and h are the size of a frame before scaling,
// frames is the length of one dance round and frameDelay the seconds each of its pictures shows.
struct CharacterSheet {
  int tag;
  float scale;
  const char* prefix;
  int frames;
  float frameDelay;
  float w, h;
};
const CharacterSheet kCharacters[3] = {
    {1, 1.0f, "lulu_", 21, 0.04f, 200, 300},
    {2, 0.9f, "6_remy_", 8, 0.15f, 220, 280},
    {3, 1.0f, "pepper_", 15, 0.04f, 180, 260},
};

// Size of the background written for the pack. The game's places are checked as fractions of it,
// measured from the middle of the screen.
constexpr float kBgW = 1000, kBgH = 600;

// layer_, t0_ and created_ belong to the layer opened last, so a test that opens several in a loop
// works with the newest one. The pack's folder and the earlier environment value serve the whole
// suite and are static.
class QuestionGameTest : public kwtest::GameTest {
 public:
  static void SetUpTestSuite() {
    // Remembered so that later suites in the same process find the variable as it was; an empty
    // optional stands for one that was not set.
    if (const char* before = std::getenv("KINDERWINK_RESOURCES")) previousRoot_ = before;
    char pattern[] = "/tmp/kw-question-XXXXXX";
    root_ = mkdtemp(pattern);
    const fs::path pack = root_ / "2x";
    writeFile(pack / "bg/plain.png", bmp(int(kBgW), int(kBgH)));
    // The 17 backgrounds share one picture. The links can be made because writing plain.png has
    // already created the bg folder.
    for (int c = 1; c <= 17; ++c)
      fs::create_symlink(pack / "bg/plain.png", pack / ("bg/bg_category_" + std::to_string(c) + ".png"));
    writeFile(pack / "common/bn_categories_1.png", bmp(300, 80));
    writeFile(pack / "common/bn_categories_border.png", bmp(300, 80));
    writeFile(pack / "common/lulu.plist", sheet("lulu_", 1, 21, 200, 300));
    // The remy frames are split over two sheets, 1 to 4 and 5 to 8, so his dance must pass from
    // one sheet to the other.
    writeFile(pack / "common/6_remy1.plist", sheet("6_remy_", 1, 4, 220, 280));
    writeFile(pack / "common/6_remy2.plist", sheet("6_remy_", 5, 8, 220, 280));
    writeFile(pack / "common/pepper.plist", sheet("pepper_", 1, 15, 180, 260));
    for (const char* blast : {"02", "03", "04"})
      writeFile(pack / ("common/blast_" + std::string(blast) + ".plist"),
                sheet(blast + std::string("_"), 1, 24, 150, 150));
    setenv("KINDERWINK_RESOURCES", root_.c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (previousRoot_)
      setenv("KINDERWINK_RESOURCES", previousRoot_->c_str(), 1);
    else
      unsetenv("KINDERWINK_RESOURCES");
    // With an error code remove_all does not throw, so a folder that cannot be removed fails no
    // test.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

 protected:
  // GoogleTest builds a new fixture for each test, so a test begins with the full list even when
  // the one before wrote a short list or removed it.
  QuestionGameTest() { writeNames(fullNames()); }

  static void writeNames(const std::map<int, std::vector<std::string>>& lists) {
    writeFile(root_ / "2x/category.plist", namesPlist(lists));
  }
  static void removeNames() { fs::remove(root_ / "2x/category.plist"); }

  // A question layer alone on stage, asking about `object` of `category`, with the random
  // values it draws scripted: the character, then (when the options come) the wrong indices
  // and the deal.
  QuestionGameScene& open(int category, int object, std::initializer_list<std::uint32_t> values, int sound = 1) {
    // Category, object and sound are set and the draws queued before create(), since the layer is
    // built from them. created_ takes the events of the creation, so the test's next reading
    // starts after them. The returned reference lasts while layer_ holds the layer; the next
    // open() replaces it.
    primeCategory(category);
    gm().questionObject = object;
    gm().soundOn = sound;
    script(values);
    layer_ = stage(QuestionGameScene::create());
    t0_ = runtime->time();
    created_ = events();
    return *layer_;
  }
  // Lets time run until `s` seconds after the layer went on stage.
  void advanceTo(double s) { runtime->advance(t0_ + s - runtime->time()); }
  double since(const json& e) const { return e["t"].get<double>() - t0_; }

  static std::vector<std::string> lines(const std::vector<json>& list) {
    std::vector<std::string> out;
    for (const auto& e : list)
      if (e["kind"] == "log") out.push_back(e["line"]);
    return out;
  }
  // Events of one kind, without their times.
  static std::vector<json> untimed(const std::vector<json>& list, const char* kind) {
    std::vector<json> out;
    // Each event is copied, so taking out its time leaves the caller's list intact.
    for (auto e : list) {
      if (e["kind"] != kind) continue;
      e.erase("t");
      out.push_back(e);
    }
    return out;
  }
  static std::vector<json> analytics(const std::vector<json>& list) { return untimed(list, "analytics"); }
  static json tapEvent(const char* label) {
    return {{"kind", "analytics"},    {"what", "event"}, {"category", "QUESTION GAME"},
            {"action", "button tap"}, {"label", label},  {"value", 0}};
  }
  // The option at `position` (1 top, 2 middle, 3 bottom), which must be there.
  kw::Button& option(int position) {
    // Until the options come there is no button. Throwing ends the test with the position named,
    // where using the null pointer would crash the whole run.
    kw::Button* b = layer_->optionButton(position);
    if (!b) throw std::runtime_error("no option at position " + std::to_string(position));
    return *b;
  }
  // Options in, touchable, events since then dropped.
  void waitForAnswers() {
    // The three fade-ins start at the pause, 1.5 and 3 seconds after it, and each takes half a
    // second, so taps count from 3.5 seconds after the pause. For category 1 that is 4 + 3.5
    // seconds after the layer came.
    advanceTo(QuestionGameScene::optionsDelayFor(QuestionGameScene::currentCategory) + 3.5 + kSlack);
    events();
  }
  // Tags are object numbers less 1, so the right option is looked up as object - 1. When no option
  // has the tag the result is 0, which is no position.
  int positionOfTag(int tag) {
    for (int p = 1; p <= 3; ++p)
      if (layer_->optionTag(p) == tag) return p;
    return 0;
  }
  // On the 1000 × 600 background the options stand 206 points right of the middle; the top one is
  // 75.6 above it, the others 27 and 130.8 below.
  kw::Vec2 optionPlace(int position) {
    const float y[] = {0.126f, -0.045f, -0.218f};
    return {visible().width / 2 + 0.206f * kBgW, visible().height / 2 + y[position - 1] * kBgH};
  }

  std::shared_ptr<QuestionGameScene> layer_;
  double t0_ = 0;
  std::vector<json> created_;
  static inline fs::path root_;
  static inline std::optional<std::string> previousRoot_;
};

// --- the question --------------------------------------------------------------------------

TEST_F(QuestionGameTest, AsksEachCategorysQuestionAndSpeaksItHalfASecondIn) {
  struct Case {
    int category, object;
    const char* question;
    std::vector<std::pair<double, std::string>> spoken;
  };
  // Outside the colours the test asks about object 4 each time and expects a single sentence, half
  // a second in.
  auto plain = [](int c, const char* q) {
    const std::string s = std::to_string(c);
    return Case{c, 4, q, {{0.5, "audio/categories/category_" + s + "/category_" + s + "_0.mp3"}}};
  };
  // In the colours two sounds are expected: a shared sentence at 0.5 seconds and the object's own
  // sound at 2.5. The sentence is category_16_00 for objects 1, 5 and 8 and category_16_0 for the
  // other seven.
  auto colour = [](int object, const char* q, const char* file) {
    return Case{16,
                object,
                q,
                {{0.5, std::string("audio/categories/category_16/") + file},
                 {2.5, "audio/categories/category_16/object_16_" + std::to_string(object) + ".mp3"}}};
  };
  const std::vector<Case> cases{
      plain(1, "WHAT  WILD  ANIMAL  IS  THIS?"),
      plain(2, "WHAT  FARM  ANIMAL  IS  THIS?"),
      plain(3, "WHAT  SEA  CREATURE  IS  THIS?"),
      plain(4, "WHAT  BIRD  IS  THIS?"),
      plain(5, "WHAT  FRUIT  IS  THIS?"),
      plain(6, "WHAT  VEGETABLE  IS  THIS?"),
      plain(7, "WHAT  TRANSPORT  IS  THIS?"),
      plain(8, "WHAT  SHAPE  IS  THIS?"),
      plain(9, "WHAT  PLACE  IS  THIS?"),
      plain(10, "WHAT  SPORT  IS  THIS?"),
      plain(11, "WHAT  OCCUPATION  IS  THIS?"),
      plain(12, "WHAT  CLOTHING  IS  THIS?"),
      plain(13, "WHAT  BODY  PART  IS  THIS?"),
      plain(14, "WHAT  INSECT  IS  THIS?"),
      plain(15, "WHAT  FLOWER  IS  THIS?"),
      colour(1, "WHAT  COLOR  IS  THE  APPLE?", "category_16_00.mp3"),
      colour(2, "WHAT  COLOR  IS  THE  WHALE?", "category_16_0.mp3"),
      colour(3, "WHAT  COLOR  IS  THE  GRASSHOPPER?", "category_16_0.mp3"),
      colour(4, "WHAT  COLOR  IS  THE  DAFFODIL?", "category_16_0.mp3"),
      colour(5, "WHAT  COLOR  IS  THE  ORANGE?", "category_16_00.mp3"),
      colour(6, "WHAT  COLOR  IS  THE  PIG?", "category_16_0.mp3"),
      colour(7, "WHAT  COLOR  IS  THE  PANTHER?", "category_16_0.mp3"),
      colour(8, "WHAT  COLOR  IS  THE  ELEPHANT?", "category_16_00.mp3"),
      colour(9, "WHAT  COLOR  IS  THE  BOAT?", "category_16_0.mp3"),
      colour(10, "WHAT  COLOR  IS  THE  PLUM?", "category_16_0.mp3"),
  };
  for (const Case& k : cases) {
    // One scripted draw is enough: the character takes it, and the clock stops at 3 seconds,
    // before the options draw theirs.
    auto& q = open(k.category, k.object, {0});
    SCOPED_TRACE(k.question);
    EXPECT_EQ(analytics(created_),
              (std::vector<json>{{{"kind", "analytics"}, {"what", "screen"}, {"name", "SCREEN: Question"}}}));
    EXPECT_EQ(QuestionGameScene::currentCategory, k.category);
    EXPECT_EQ(QuestionGameScene::itemNumber, k.object);
    ASSERT_NE(q.titleLabel(), nullptr);
    EXPECT_EQ(q.titleLabel()->getString(), k.question);
    EXPECT_EQ(q.titleLabel()->position(), (kw::Vec2{visible().width / 2, gm().headerStripY}));
    EXPECT_EQ(q.titleLabel()->color(), kw::kBlack);
    EXPECT_EQ(q.questionPicture()->pictureName(), "categories/category_" + std::to_string(k.category) + "/category_" +
                                                      std::to_string(k.category) + "_" + std::to_string(k.object) +
                                                      ".png");
    advanceTo(3.0);  // before any option is named
    std::vector<std::pair<double, std::string>> spoken;
    for (const auto& e : events())
      if (e["kind"] == "audio" && e["op"] == "effect") spoken.emplace_back(since(e), e["path"]);
    ASSERT_EQ(spoken.size(), k.spoken.size());
    for (std::size_t i = 0; i < spoken.size(); ++i) {
      EXPECT_EQ(spoken[i].second, k.spoken[i].second);
      EXPECT_NEAR(spoken[i].first, k.spoken[i].first, kSlack) << spoken[i].second;
    }
  }
}

TEST_F(QuestionGameTest, ARepeatReplaysTheQuestionAndInColoursTheObjectsNameTooThenLocksForFourSeconds) {
  // The options of the colours come at 4.5 seconds, so after a tap just past 4 they are being
  // named while the repeated question still runs.
  auto& q = open(16, 6, {0});
  advanceTo(3.9);
  EXPECT_FALSE(q.repeatButton()->isEnabled()) << "locked for the first four seconds";
  advanceTo(4.0 + kSlack);
  ASSERT_TRUE(q.repeatButton()->isEnabled());
  EXPECT_EQ(q.repeatButton()->opacity(), 255);
  events();
  tapNode(*q.repeatButton());
  const double tapped = runtime->time();
  EXPECT_FALSE(q.repeatButton()->isEnabled());
  EXPECT_EQ(q.repeatButton()->opacity(), 127);
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/categories/category_16/category_16_0.mp3"});
  runtime->advance(2.0 + kSlack);
  // The options are being named meanwhile; the object's name follows two seconds after the tap.
  std::vector<double> named;
  // Options are spoken from files beginning with category_16_, the object from object_16_6, so the
  // path alone tells them apart.
  for (const auto& e : events("audio"))
    if (e.value("path", "") == "audio/categories/category_16/object_16_6.mp3")
      named.push_back(e["t"].get<double>() - tapped);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NEAR(named[0], 2.0, kSlack);
  // One frame before the four seconds are over, counted from the tap; the two frames that follow
  // cross the end of the lock.
  runtime->advance(tapped + 4.0 - kFrame - runtime->time());
  EXPECT_FALSE(q.repeatButton()->isEnabled());
  runtime->advance(kSlack);
  EXPECT_TRUE(q.repeatButton()->isEnabled());
}

// --- the options ---------------------------------------------------------------------------

TEST_F(QuestionGameTest, OptionsFadeInOneByOneAfterTheCategorysPauseAndTakeTapsHalfASecondAfterTheLast) {
  for (auto [category, pause] :
       {std::pair{1, 4.0}, std::pair{13, 4.0}, std::pair{4, 3.5}, std::pair{15, 3.5}, std::pair{16, 4.5}}) {
    SCOPED_TRACE(category);
    // Object 2; wrong indices 5 and 7; dealt in order.
    auto& q = open(category, 2, {0, 5, 7, 0, 0, 0});
    advanceTo(pause - kSlack);
    EXPECT_EQ(q.optionButton(1), nullptr);
    std::vector<std::pair<double, std::string>> named;
    auto collect = [&] {
      // Leaves out the question itself, whose last sound in the colours starts at 2.5 seconds.
      for (const auto& e : events())
        if (e["kind"] == "audio" && e["op"] == "effect" && since(e) > 3.0) named.emplace_back(since(e), e["path"]);
    };
    advanceTo(pause + kSlack);
    for (int p = 1; p <= 3; ++p) {
      ASSERT_NE(q.optionButton(p), nullptr);
      EXPECT_FALSE(q.optionButton(p)->isTouchEnabled());
    }
    // The three options are made together, but the later ones wait at opacity 0 for their turn.
    EXPECT_EQ(q.optionButton(2)->opacity(), 0);
    advanceTo(pause + 3.5 - kSlack);
    // The first two are in, the last nearly; a tap on the right one does nothing yet.
    for (int p = 1; p <= 3; ++p) {
      // By now the last fade has run about 0.467 of its 0.5 seconds, which is some 238 of 255;
      // hence the comparison with its label here and the bound of 200 below.
      EXPECT_EQ(q.optionButton(p)->opacity(), p < 3 ? 255 : q.optionLabel(p)->opacity());
      EXPECT_EQ(q.optionLabel(p)->opacity(), q.optionBorder(p)->opacity());
      EXPECT_GT(q.optionBorder(p)->opacity(), 200);
      EXPECT_FALSE(q.optionButton(p)->isTouchEnabled());
    }
    // Must come before the tap: reading the events empties the list, and the check after the tap
    // would throw the spoken names away.
    collect();
    tapNode(option(1));
    EXPECT_TRUE(analytics(events()).empty());
    advanceTo(pause + 3.5 + kSlack);
    for (int p = 1; p <= 3; ++p) {
      EXPECT_TRUE(q.optionButton(p)->isTouchEnabled());
      EXPECT_EQ(q.optionButton(p)->opacity(), 255);
      EXPECT_EQ(q.optionLabel(p)->opacity(), 255);
      EXPECT_EQ(q.optionBorder(p)->opacity(), 255);
    }
    const std::string c = std::to_string(category);
    const std::string folder = "audio/categories/category_" + c + "/category_" + c + "_";
    // Draws are indices from 0 while sound files count from 1: object 2 is file 2, and the wrong
    // indices 5 and 7 are files 6 and 8.
    const std::vector<std::pair<double, std::string>> expected{
        {pause, folder + "2.mp3"}, {pause + 1.5, folder + "6.mp3"}, {pause + 3.0, folder + "8.mp3"}};
    ASSERT_EQ(named.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(named[i].second, expected[i].second);
      EXPECT_NEAR(named[i].first, expected[i].first, kSlack);
    }
  }
}

TEST_F(QuestionGameTest, DealsTheRightNameAndTwoDifferentWrongOnesInTheDrawnOrder) {
  struct Case {
    int category, object;
    std::vector<std::uint32_t> draws;  // wrong indices then the deal
    std::vector<std::string> logged;   // r, w1, w2
    std::array<int, 3> tags;           // top, middle, bottom
    std::array<int, 3> frames;         // frame colours of the places (categories 1 to 15)
  };
  // The deal takes from a shrinking list. In the second row the wrong draws are 39, refused as 19,
  // then 0, then 19, 20 and 40, all refused, and 21, which gives 1. Of 19, 0, 1 the deal's 4
  // modulo 3 picks 0, 3 modulo 2 picks 1 from the remaining 19 and 1, and 19 is left for the
  // bottom.
  const Case cases[] = {
      // The first wrong index is drawn again while it is the right one, the second while it
      // is either.
      {5, 7, {6, 13, 13, 26, 2, 0, 0, 0}, {"6", "13", "2"}, {6, 13, 2}, {1, 2, 3}},
      {1, 20, {39, 0, 19, 20, 40, 21, 4, 3, 7}, {"19", "0", "1"}, {0, 1, 19}, {2, 5, 7}},
      // Colours have ten names.
      {16, 3, {12, 19, 29, 4294967295u, 2, 1, 0}, {"2", "9", "5"}, {5, 9, 2}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.category);
    primeCategory(k.category);
    gm().questionObject = k.object;
    script({0});
    // One by one, because script() is given a braced list and a vector cannot be turned into one;
    // each call adds to the end of the queue.
    for (auto v : k.draws) script({v});
    auto& q = *(layer_ = stage(QuestionGameScene::create()));
    t0_ = runtime->time();
    events();
    advanceTo(QuestionGameScene::optionsDelayFor(k.category) + 3.5 + kSlack);
    // The names, then r, w1 and w2, then the tag of each option as it fades in (lines about
    // missing test pictures and sounds left aside).
    std::vector<std::string> logged;
    // The space after the category number keeps C1 from matching C16. A line of nothing but digits
    // and minus signs is taken for one of the logged indices.
    for (const auto& line : lines(events()))
      if (line.rfind("C" + std::to_string(k.category) + " ", 0) == 0 ||
          line.find_first_not_of("-0123456789") == std::string::npos)
        logged.push_back(line);
    const int count = k.category == 16 ? 10 : 20;
    std::vector<std::string> expected;
    for (int i = 1; i <= count; ++i) expected.push_back(nameOf(k.category, i));
    expected.insert(expected.end(), k.logged.begin(), k.logged.end());
    for (int t : k.tags) expected.push_back(std::to_string(t));
    EXPECT_EQ(logged, expected);

    for (int p = 1; p <= 3; ++p) {
      SCOPED_TRACE(p);
      const int tag = k.tags[std::size_t(p - 1)];
      kw::Button& b = option(p);
      EXPECT_EQ(b.tag(), tag);
      EXPECT_EQ(q.optionTag(p), tag);
      EXPECT_EQ(b.position(), optionPlace(p));
      EXPECT_EQ(b.normalPicture(), "common/bn_categories_1.png");
      EXPECT_EQ(b.localZOrder(), 3);
      EXPECT_TRUE(b.isCascadeOpacityEnabled());
      kw::Label& label = *q.optionLabel(p);
      EXPECT_EQ(label.parent(), &b);
      EXPECT_EQ(label.getString(), nameOf(k.category, tag + 1));
      EXPECT_EQ(label.tag(), tag);
      // The middle of the 300 × 80 button picture, in the button's own coordinates.
      EXPECT_EQ(label.position(), (kw::Vec2{150, 40}));
      EXPECT_FLOAT_EQ(label.fontSize(), visible().width / 1920 * 70);
      EXPECT_EQ(label.fontFile(), "fonts/VogueBold.ttf");
      kw::Sprite& border = *q.optionBorder(p);
      EXPECT_EQ(border.parent(), &b);
      EXPECT_EQ(border.pictureName(), "common/bn_categories_border.png");
      EXPECT_EQ(border.position(), (kw::Vec2{150, 40}));
      // Colours are named in their own colour; elsewhere each place has its frame colour.
      const kw::Color3B colour =
          k.category == 16 ? app->borderColor16(tag) : app->borderColor(k.frames[std::size_t(p - 1)]);
      EXPECT_EQ(border.color(), colour);
      EXPECT_EQ(label.color(), colour);
    }
  }
}

TEST_F(QuestionGameTest, TheRightOptionMayStandAnywhereAndTakesTheColourOfItsPlace) {
  // Category 1's places are framed in colours 2, 5 and 7. Object 1: right tag 0, wrong 1 and 2.
  struct Order {
    std::uint32_t k1, k2;
    std::array<int, 3> tags;
  };
  // k1 modulo 3 picks the top option from the tags 0, 1, 2, and k2 the middle one from the two
  // left over: 1 then 0 takes 1, leaves 0 and 2, and takes 0. The last draw has one option left,
  // so these six pairs give the six possible orders.
  const Order orders[] = {{0, 0, {0, 1, 2}}, {0, 1, {0, 2, 1}}, {1, 0, {1, 0, 2}},
                          {1, 1, {1, 2, 0}}, {2, 0, {2, 0, 1}}, {2, 1, {2, 1, 0}}};
  const int frameColour[] = {2, 5, 7};
  for (const Order& o : orders) {
    auto& q = open(1, 1, {0, 1, 2, o.k1, o.k2, 0});
    waitForAnswers();
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(q.optionTag(p), o.tags[std::size_t(p - 1)]);
    const int at = positionOfTag(0);
    SCOPED_TRACE(at);
    kw::Button& right = option(at);
    tapNode(right);
    EXPECT_EQ(analytics(events()), std::vector<json>{tapEvent("tapped on RIGHT option")});
    // The tint goes by place and not by tag: with the right option at the bottom, at is 3 and the
    // colour is 7.
    EXPECT_EQ(right.color(), app->borderColor(frameColour[at - 1]));
    EXPECT_EQ(q.optionLabel(at)->color(), kw::kWhite);
    EXPECT_EQ(q.optionBorder(at)->color(), app->borderColor(frameColour[at - 1])) << "the frame keeps its colour";
  }
}

TEST_F(QuestionGameTest, InColoursTheRightOptionIsTintedWithItsOwnColour) {
  auto& q = open(16, 4, {0, 0, 9, 1, 0, 0});  // top 0, middle 3 (the right one), bottom 9
  waitForAnswers();
  ASSERT_EQ(q.optionTag(2), 3);
  tapNode(option(2));
  // In the colours the tint goes by tag and not by place, so the middle option takes the colour of
  // tag 3.
  EXPECT_EQ(q.optionButton(2)->color(), app->borderColor16(3));
  EXPECT_EQ(q.optionLabel(2)->color(), kw::kWhite);
}

TEST_F(QuestionGameTest, AWrongOptionFadesAwayWithANewWrongVoiceEachTimeAndStaysTappable) {
  auto& q = open(5, 3, {0, 10, 11, 0, 0, 0});  // top right (2), middle 10, bottom 11
  waitForAnswers();
  kw::Button& wrong = option(3);
  // Kept from before the first tap, since the same spot is tapped three times, also when the
  // option there has become invisible.
  const kw::Vec2 place{wrong.worldBoundingBox().midX(), wrong.worldBoundingBox().midY()};
  // The voice is the draw modulo 3, plus 1: 0 gives 1, 5 gives 3 and 4 gives 2.
  for (auto [value, voice] : {std::pair{0u, 1}, std::pair{5u, 3}, std::pair{4u, 2}}) {
    script({value});
    runtime->tap(place);
    const auto seen = events();
    EXPECT_EQ(analytics(seen), std::vector<json>{tapEvent("tapped on WRONG option")});
    EXPECT_EQ(untimed(seen, "audio"),
              (std::vector<json>{{{"kind", "audio"}, {"op", "stopAllEffects"}},
                                 {{"kind", "audio"},
                                  {"op", "effect"},
                                  {"path", "audio/wrong/wrong_" + std::to_string(voice) + ".mp3"},
                                  {"loop", false},
                                  {"pitch", 1.0},
                                  {"pan", 0.0},
                                  {"gain", 1.0}}}));
    runtime->advance(0.25);
    // In the second and third round the option starts from opacity 0, left by the fade before, so
    // a value above 0 here shows that the tap brings it back before it fades again.
    EXPECT_GT(wrong.opacity(), 0);
    runtime->advance(0.25 + kSlack);
    EXPECT_EQ(wrong.opacity(), 0);
    EXPECT_TRUE(wrong.isTouchEnabled());
  }
  EXPECT_EQ(q.optionButton(1)->opacity(), 255) << "the others are untouched";
  EXPECT_EQ(q.optionButton(2)->opacity(), 255);
}

TEST_F(QuestionGameTest, TheRightOptionGlidesToTheTopAndTheCelebrationFollowsWithNoMoreTaps) {
  auto& q = open(3, 9, {0, 1, 2, 2, 0, 0});  // top 2, middle 8 (right), bottom 1
  waitForAnswers();
  kw::Button& right = option(2);
  kw::Button* top = q.optionButton(1);
  // Measured before the tap, because the other two options leave the layer with it. Their places
  // are tapped afterwards to show that nothing there answers any more.
  const kw::Rect topBox = top->worldBoundingBox(), bottomBox = option(3).worldBoundingBox();
  const kw::Rect repeatBox = q.repeatButton()->worldBoundingBox();
  tapNode(right);
  const double tapped = runtime->time();
  auto seen = events();
  EXPECT_EQ(analytics(seen), std::vector<json>{tapEvent("tapped on RIGHT option")});
  EXPECT_EQ(effects(seen), std::vector<std::string>{"audio/categories/category_3/category_3_9.mp3"});
  // The other two are gone at once, labels and frames with them; the right one is done with taps.
  EXPECT_EQ(right.parent(), &q);
  EXPECT_EQ(q.optionButton(1), nullptr);
  EXPECT_EQ(q.optionButton(3), nullptr);
  int options = 0;
  // The depth alone does not prove that a child is an option, so its type is checked as well.
  for (const auto& c : q.children()) options += c->localZOrder() == 3 && kw::nodeAs<kw::Button>(c.get()) ? 1 : 0;
  EXPECT_EQ(options, 1 + 1) << "the right option and the repeat button";
  EXPECT_FALSE(right.isTouchEnabled());
  EXPECT_FALSE(q.repeatButton()->isVisible());
  EXPECT_EQ(right.color(), app->borderColor(3)) << "sea creatures frame the middle place in colour 3";

  // Halfway through the half-second glide the option must be between its old place and the top
  // one, so it moves rather than jumps.
  runtime->advance(0.25);
  EXPECT_GT(right.position().y, optionPlace(2).y);
  EXPECT_LT(right.position().y, optionPlace(1).y);
  runtime->advance(0.25 + kSlack);
  EXPECT_EQ(right.position(), optionPlace(1));

  // Taps on the right option, where the others stood, and on the repeat button: nothing.
  for (const kw::Rect& box : {right.worldBoundingBox(), topBox, bottomBox, repeatBox})
    runtime->tap({box.midX(), box.midY()});
  // A second round of taps after the jingle and before the burst: the celebration must not open
  // any of these places again.
  runtime->advance(tapped + 0.9 - runtime->time());
  for (const kw::Rect& box : {right.worldBoundingBox(), topBox, bottomBox, repeatBox})
    runtime->tap({box.midX(), box.midY()});

  // 0.5 s: the jingle, the locked repeat button; 1.0 s: the burst; 2.9 s: the hand-off.
  runtime->advance(tapped + 2.9 + kSlack - runtime->time());
  seen = events();
  std::vector<std::pair<double, std::string>> audio;
  // stopAllEffects carries no path, so the operation's name stands in for it.
  for (const auto& e : seen)
    if (e["kind"] == "audio")
      audio.emplace_back(e["t"].get<double>() - tapped, e.value("path", e["op"].get<std::string>()));
  // Two audio events in all: the stray taps have added none, and the object's name was read from
  // the list before them.
  ASSERT_EQ(audio.size(), 2u) << audio.front().second << " " << audio.front().first;
  EXPECT_EQ(audio[0].second, "audio/others/sfx_win.mp3");
  EXPECT_NEAR(audio[0].first, 0.5, kSlack);
  EXPECT_EQ(audio[1].second, "stopAllEffects");
  EXPECT_NEAR(audio[1].first, 2.9, kSlack);
  EXPECT_FALSE(q.repeatButton()->isTouchEnabled());
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(q.blast(i)->isVisible());
  EXPECT_TRUE(analytics(seen).empty());
}

TEST_F(QuestionGameTest, TheBlastsBurstHalfASecondAfterTheJingle) {
  auto& q = open(6, 1, {0, 1, 2, 0, 0, 0});
  waitForAnswers();
  tapNode(option(1));
  const double tapped = runtime->time();
  // Two frames before the second is over the blasts must still be hidden, so a burst that came
  // together with the jingle at 0.5 seconds would fail here.
  runtime->advance(1.0 - kSlack);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(q.blast(i)->isVisible());
  runtime->advance(tapped + 1.0 + kSlack - runtime->time());
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(q.blast(i)->isVisible());
}

// --- the character -------------------------------------------------------------------------

TEST_F(QuestionGameTest, TheCharacterRisesUnderTheOptionsAndDancesOnPastTheHandOff) {
  // 4 modulo 3 is 1, so the three draws bring each character once; that same value also moves the
  // test to the colours.
  for (std::uint32_t draw : {0u, 4u, 2u}) {
    const CharacterSheet& who = kCharacters[draw % 3];
    SCOPED_TRACE(who.prefix);
    auto& q = open(draw == 4 ? 16 : 8, 2, {draw, 5, 7, 0, 0, 0});
    kw::Sprite* c = q.character();
    ASSERT_NE(c, nullptr);
    const float h = who.h * who.scale;
    EXPECT_EQ(c->tag(), who.tag);
    EXPECT_FLOAT_EQ(c->scale(), who.scale);
    EXPECT_EQ(c->localZOrder(), 20);
    EXPECT_EQ(c->pictureName(), std::string(who.prefix) + "1.png");
    EXPECT_FLOAT_EQ(c->boundingBox().size.height, h);
    // The sprite's middle waits half its height under the bottom edge, so its top just touches
    // that edge. For remy the height is 280 × 0.9 = 252 and the middle is at -126.
    EXPECT_EQ(c->position(), (kw::Vec2{visible().width / 2 + 0.206f * kBgW, -h / 2}));
    EXPECT_LE(c->worldBoundingBox().maxY(), 0.01f) << "waiting below the bottom edge";

    waitForAnswers();
    EXPECT_EQ(c->position().y, -h / 2) << "nothing moves before the answer";
    tapNode(option(1));
    const double tapped = runtime->time();
    runtime->advance(0.5 + 0.25);
    EXPECT_GT(c->position().y, -h / 2);
    runtime->advance(tapped + 1.0 - kSlack - runtime->time());
    EXPECT_EQ(c->pictureName(), std::string(who.prefix) + "1.png") << "no dance before the burst";

    // From the burst on, every dance frame in turn, one every frame delay; the last of the
    // round shows (frames - 1) delays after the burst.
    std::vector<std::string> shown;
    double lastAt = -1;
    const std::string last = std::string(who.prefix) + std::to_string(who.frames) + ".png";
    // Runs a full round and two frames more, so the return to the first picture is seen too. A
    // name is stored when it changes, which makes the list independent of how many runtime frames
    // a picture lasts.
    while (runtime->time() < tapped + 1.0 + who.frames * who.frameDelay + kSlack) {
      runtime->frame();
      if (shown.empty() || shown.back() != c->pictureName()) shown.push_back(c->pictureName());
      if (lastAt < 0 && c->pictureName() == last) lastAt = runtime->time() - tapped - 1.0;
    }
    std::vector<std::string> dance;
    for (int i = 1; i <= who.frames; ++i) dance.push_back(who.prefix + std::to_string(i) + ".png");
    dance.push_back(dance.front());
    // The list may already hold the start of a second round. This check makes sure that the resize
    // below only cuts, since growing the list would add empty names.
    ASSERT_GE(shown.size(), dance.size());
    shown.resize(dance.size());
    EXPECT_EQ(shown, dance);
    // The first picture shows from the burst itself, so lulu's 21st is due 20 × 0.04 = 0.8 seconds
    // after it.
    EXPECT_NEAR(lastAt, (who.frames - 1) * who.frameDelay, kSlack);
    // Risen by then: its own height, remy 2 % more.
    const float risen = -h / 2 + h + (who.tag == 2 ? 0.02f * h : 0.0f);
    // Remy ends at -126 + 252 + 5.04 = 131.04. The other two end with their lower edge on the
    // bottom of the screen, lulu at 150.
    EXPECT_NEAR(c->position().y, risen, 0.01f);
    EXPECT_EQ(c->position().x, visible().width / 2 + 0.206f * kBgW);

    // The hand-off (no controller here) stops the blasts, not the dance.
    runtime->advance(tapped + 2.9 + kSlack - runtime->time());
    const std::string blastFrame = q.blast(5)->pictureName();
    std::set<std::string> later;
    // 90 frames are 1.5 seconds, longer than the longest round of 1.2, so a dance that goes on
    // must show more than four pictures, while the blast must still show the one noted before.
    for (int i = 0; i < 90; ++i) {
      runtime->frame();
      later.insert(c->pictureName());
    }
    EXPECT_GT(later.size(), 4u);
    EXPECT_EQ(q.blast(5)->pictureName(), blastFrame);
  }
}

// --- the picture ---------------------------------------------------------------------------

TEST_F(QuestionGameTest, ThePictureWigglesAndSoundsOnItsFirstTapOnlyAndLetsOtherTapsThrough) {
  auto& q = open(2, 5, {0, 1, 2, 0, 0, 0});
  // A listener under the layer tells which taps the picture let through.
  auto below = kw::Node::create();
  // Placed behind the layer, so a touch reaches this listener when nothing above it swallows the
  // touch.
  engine().director().runningScene()->addChild(below, -1);
  int through = 0;
  auto listener = kw::TouchListener::create();
  listener->onTouchBegan = [&through](const kw::Touch&) { return ++through, true; };
  engine().events().addListener(listener, below.get());

  kw::Sprite& picture = *q.questionPicture();
  EXPECT_FLOAT_EQ(picture.scale(), 0.9f);
  EXPECT_EQ(picture.localZOrder(), 1);
  EXPECT_EQ(picture.position(), (kw::Vec2{visible().width / 2 - 0.195f * kBgW, visible().height / 2 - 0.047f * kBgH}));
  const kw::Rect box = picture.worldBoundingBox();
  events();
  // Three points beyond the picture's right edge: no sound, no wiggle, and the touch goes on to
  // the listener below.
  runtime->tap({box.maxX() + 3, box.midY()});
  EXPECT_EQ(through, 1);
  EXPECT_TRUE(effects(events()).empty());
  EXPECT_EQ(picture.numberOfRunningActions(), 0u);

  runtime->tap({box.maxX() - 2, box.minY() + 2});  // inside, near a corner of the scaled picture
  EXPECT_EQ(through, 1) << "claimed and swallowed";
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/others/sound_object.mp3"});
  const double tapped = runtime->time();
  // +10° in 0.3 s, −20° in 0.6 s, +10° in 0.3 s, again and again.
  for (auto [at, angle] : {std::pair{0.3, 10.0}, std::pair{0.6, 0.0}, std::pair{0.9, -10.0}, std::pair{1.2, 0.0},
                           std::pair{1.5, 10.0}, std::pair{2.1, -10.0}}) {
    // The wiggle repeats after 1.2 seconds, so 2.1 is the same moment as 0.9, at -10°.
    runtime->advance(tapped + at - runtime->time());
    // At 10° in 0.3 seconds the picture turns about 0.56° in a frame, so 1.2° leaves room for two
    // frames.
    EXPECT_NEAR(picture.rotation(), angle, 1.2) << at;
  }
  events();
  runtime->tap({box.midX(), box.midY()});
  EXPECT_EQ(through, 2) << "its listener is paused after the first tap";
  EXPECT_TRUE(effects(events()).empty());

  // The wiggle goes on through the answer and the celebration.
  waitForAnswers();
  tapNode(option(positionOfTag(4)));
  runtime->advance(3.0);
  const float before = picture.rotation();
  runtime->advance(0.1);
  EXPECT_NE(picture.rotation(), before);
}

TEST_F(QuestionGameTest, AnUntappedPictureStillAnswersItsFirstTapDuringTheCelebration) {
  auto& q = open(2, 5, {0, 1, 2, 0, 0, 0});
  waitForAnswers();
  tapNode(option(positionOfTag(4)));
  // Just after the burst at one second: closing the options and the repeat button to taps must
  // leave the picture's own listener in place.
  runtime->advance(1.2);
  events();
  tapNode(*q.questionPicture());
  EXPECT_EQ(effects(events()), std::vector<std::string>{"audio/others/sound_object.mp3"});
}

// --- sound off, the back key ---------------------------------------------------------------

TEST_F(QuestionGameTest, WithoutSoundTheGameKeepsItsTimingSendsItsEventsAndMakesNoSound) {
  auto& q = open(16, 1, {0, 1, 2, 0, 0, 0}, /*sound=*/0);
  EXPECT_EQ(q.repeatButton()->parent(), nullptr) << "the repeat button is never shown";
  // The same pause as in the colours with sound, 4.5 seconds and then 3.5 to the end of the last
  // fade, although nothing is spoken.
  advanceTo(4.5 - kSlack);
  EXPECT_EQ(q.optionButton(1), nullptr);
  advanceTo(4.5 + 3.5 + kSlack);
  EXPECT_TRUE(q.optionButton(1)->isTouchEnabled());
  tapNode(*q.questionPicture());
  script({0});
  // For object 1 the right tag is 0 and the first wrong index is 1, so a wrong answer and then a
  // right one are reported.
  tapNode(option(positionOfTag(1)));
  tapNode(option(positionOfTag(0)));
  const double tapped = runtime->time();
  runtime->advance(2.9 + kSlack);
  std::vector<json> audio, taps;
  for (const auto& e : events()) {
    // A stop makes no sound, so it is let through; another audio event fails the test.
    if (e["kind"] == "audio" && e["op"] != "stopAllEffects") audio.push_back(e);
    if (e["kind"] == "analytics") taps.push_back(e);
  }
  EXPECT_TRUE(audio.empty()) << audio.front();
  ASSERT_EQ(taps.size(), 2u);
  EXPECT_EQ(taps[0]["label"], "tapped on WRONG option");
  EXPECT_EQ(taps[1]["label"], "tapped on RIGHT option");
  EXPECT_TRUE(q.blast(1)->isVisible());
  EXPECT_NEAR(q.character()->position().y, q.character()->boundingBox().size.height / 2, 0.01f);
  EXPECT_NEAR(runtime->time() - tapped, 2.9 + kSlack, kFrame);
}

TEST_F(QuestionGameTest, TheBackKeyCancelsTheOptionsStillToCome) {
  for (double at : {2.0, 4.2}) {  // before the options, and between the first two fade-ins
    SCOPED_TRACE(at);
    auto& q = open(5, 4, {0, 1, 2, 0, 0, 0});
    advanceTo(at);
    events();
    runtime->key(kw::key::kBack);
    // Options that were there when the key was pressed stay, and none may come later, so the state
    // before is compared with the state after.
    const int before = q.optionButton(1) ? 1 : 0;
    // Four seconds carry both runs past a moment at which an option would have been named.
    runtime->advance(4.0);
    int named = 0;
    for (const auto& path : effects(events()))
      named += path.rfind("audio/categories/category_5/category_5_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(named, 0);
    EXPECT_EQ(q.optionButton(1) ? 1 : 0, before);
    // Options already made stay closed to taps, since the step that opens them is cancelled with
    // the rest.
    if (q.optionButton(3)) {
      EXPECT_FALSE(q.optionButton(3)->isTouchEnabled());
    }
  }
}

// --- the hand-off ----------------------------------------------------------------------------

TEST_F(QuestionGameTest, AfterTheCelebrationTheControllerFadesTheLayerOutAndBringsTheNextMiniGame) {
  primeCategory(4);
  script({2});  // the first kind: big-or-small
  engine().director().replaceScene(kinderwink::CategoryScene::createScene(4));
  runtime->frame();
  auto* controller = kwharness::categoryController(engine());
  ASSERT_NE(controller, nullptr);
  // The object is chosen while the mini-game is set up, so the draws below are worked out from it.
  const int object = gm().questionObject;
  ASSERT_GE(object, 1);
  // Values left over from the mini-game would otherwise be taken as the question's first draws.
  engine().random().clear();
  const auto r = std::uint32_t(object - 1);
  // The wrong ones are the next two indices, wrapped at 20, so they differ from the right one and
  // from each other and none is drawn again: object 20 has r = 19 and gets 0 and 1.
  script({1, (r + 1) % 20, (r + 2) % 20, 0, 0, 0});  // remy; the right option on top
  // Ends the mini-game without playing it; the question layer is there as soon as the call
  // returns.
  controller->fn_deleteBigSmallGame();
  // layer_ shares the ownership, so the layer can still be examined after the controller has taken
  // it away.
  layer_ = controller->questionLayer.lock();
  ASSERT_NE(layer_, nullptr);
  t0_ = runtime->time();
  EXPECT_EQ(QuestionGameScene::itemNumber, object) << "it asks about the mini-game's object";
  waitForAnswers();
  ASSERT_EQ(layer_->optionTag(1), object - 1);
  tapNode(option(1));
  const double tapped = runtime->time();
  runtime->advance(2.9 - kSlack);
  EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Completed"), 0);
  // From two frames before the hand-off to two frames after it, so the counter must go up inside
  // this short span.
  runtime->advance(2 * kSlack);
  std::vector<double> counted;
  for (const auto& e : events("store"))
    if (e.value("key", "") == "kidozCounter-Completed") counted.push_back(e["t"].get<double>() - tapped);
  ASSERT_EQ(counted.size(), 1u);
  EXPECT_NEAR(counted[0], 2.9, kSlack);
  EXPECT_EQ(engine().store().getIntegerForKey("kidozCounter-Completed"), 1);
  EXPECT_LT(layer_->opacity(), 255) << "fading out";
  // The character dances on while the layer fades.
  const std::string frame = layer_->character()->pictureName();
  // Twice remy's delay of 0.15 seconds, so the dance must have moved on to another picture.
  runtime->advance(0.3);
  EXPECT_NE(layer_->character()->pictureName(), frame);
  runtime->advance(0.3);
  EXPECT_EQ(layer_->parent(), nullptr) << "taken away by the controller";
  std::vector<std::string> games;
  // Children at z-order 4 are taken for game layers. Exactly one must be there, and it must not be
  // another question.
  for (const auto& c : controller->children())
    if (c->localZOrder() == 4) games.push_back(c->typeName());
  ASSERT_EQ(games.size(), 1u);
  EXPECT_NE(games[0], "QuestionGameScene");
}

// --- a names list that does not hold what the game asks for -----------------------------------

TEST_F(QuestionGameTest, AShortOrMissingNamesListStillGivesAPlayableQuestionAndSaysSoOnce) {
  const std::vector<std::string> five{"A", "B", "C", "D", "E"};
  struct Case {
    const char* what;
    int category;
    // Puts the list into the state of the case; it runs before the layers are created, with the
    // case's category as its argument.
    std::function<void(int)> names;
    int object;
    std::vector<std::uint32_t> draws;  // wrong indices, then the deal (in order)
    std::array<std::string, 3> labels;
    std::array<int, 3> tags;
    std::string line;
  };
  // With five names the draws are taken modulo 5: for object 2 the right index is 1, so 1 and 6
  // are refused, 4 gives E, the second 4 is refused as taken, and 0 gives A. Two names cannot fill
  // three options, so there the draw goes over 20 again and index 15 is labelled with a question
  // mark. The tag keeps the index even where it has no name.
  const Case cases[] = {
      {"five names: the wrong ones are drawn among them",
       7,
       [&](int c) {
         writeNames({{c, five}});
       },
       2,
       {1, 6, 4, 4, 0, 0, 0, 0},
       {"B", "E", "A"},
       {1, 4, 0},
       "category.plist has 5 names for category 7, 20 expected"},
      {"five names, the right one beyond them",
       8,
       [&](int c) {
         writeNames({{c, five}});
       },
       12,
       {3, 3, 2, 0, 0, 0},
       {"?", "D", "C"},
       {11, 3, 2},
       "category.plist has 5 names for category 8, 20 expected"},
      {"two names: placeholders stand in",
       10,
       [](int c) {
         writeNames({{c, {"A", "B"}}});
       },
       1,
       {0, 15, 1, 0, 0, 0},
       {"A", "?", "B"},
       {0, 15, 1},
       "category.plist has 2 names for category 10, 20 expected"},
      {"no entry for the category",
       11,
       [&](int) {
         writeNames({{6, five}});
       },
       3,
       {2, 8, 9, 0, 0, 0},
       {"?", "?", "?"},
       {2, 8, 9},
       "category.plist has no names for category 11"},
      {"no list at all",
       12,
       [](int) { removeNames(); },
       3,
       {2, 8, 9, 0, 0, 0},
       {"?", "?", "?"},
       {2, 8, 9},
       "category.plist has no names for category 12"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.names(k.category);
    // Counted over two layers of the same category, as the line is due once and not once per
    // layer. Each case has a category of its own, so no earlier case can have used up its line.
    int said = 0;
    for (int round = 0; round < 2; ++round) {
      primeCategory(k.category);
      gm().questionObject = k.object;
      script({0});
      for (auto v : k.draws) script({v});
      auto& q = *(layer_ = stage(QuestionGameScene::create()));
      t0_ = runtime->time();
      advanceTo(QuestionGameScene::optionsDelayFor(k.category) + 3.5 + kSlack);
      for (const auto& line : lines(events())) said += line == k.line ? 1 : 0;
      for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(q.optionLabel(p)->getString(), k.labels[std::size_t(p - 1)]) << p;
        EXPECT_EQ(q.optionTag(p), k.tags[std::size_t(p - 1)]) << p;
      }
      // Still answerable: the right option ends the game.
      tapNode(option(positionOfTag(k.object - 1)));
      EXPECT_EQ(analytics(events()), std::vector<json>{tapEvent("tapped on RIGHT option")});
      // Past the burst at one second, to show that the celebration runs with placeholder names
      // too.
      runtime->advance(1.2);
      EXPECT_TRUE(q.blast(1)->isVisible());
    }
    EXPECT_EQ(said, 1) << k.line;
  }
}

}  // namespace
