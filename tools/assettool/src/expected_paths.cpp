// The files the game asks for, screen by screen. Written from the game's own path patterns and
// name tables, without reference to the generator's job list.
#include <set>

#include "audit.h"

namespace at {

namespace {

// Indexed by category number minus one, so category 1 takes "WILD  ANIMAL". The double spaces are
// part of the file names built from these words. "FIGURE" and "ITEM" each appear twice, so the
// categories that share a noun also share a recording.
const char* const kCategoryNouns[16] = {
    "WILD  ANIMAL", "FARM  ANIMAL", "SEA  CREATURE", "BIRD", "FRUIT",      "VEGETABLE", "TRANSPORT", "SHAPE",
    "PLACE",        "FIGURE",       "FIGURE",        "ITEM", "BODY  PART", "INSECT",    "FLOWER",    "ITEM"};
// Differs from kCategoryNouns only for categories 10 and 11, which have "SPORT" and "OCCUPATION"
// here instead of "FIGURE". The order must stay aligned with the category numbers in both tables.
const char* const kOddNouns[16] = {"WILD  ANIMAL", "FARM  ANIMAL", "SEA  CREATURE", "BIRD",  "FRUIT",      "VEGETABLE",
                                   "TRANSPORT",    "SHAPE",        "PLACE",         "SPORT", "OCCUPATION", "ITEM",
                                   "BODY  PART",   "INSECT",       "FLOWER",        "ITEM"};

}  // namespace

// Gathers relative paths in a std::set, so a path added twice counts once and the result comes
// back sorted without duplicates.
std::vector<std::string> expectedPaths() {
  std::set<std::string> p;
  auto add = [&p](const std::string& s) { p.insert(s); };

  // Splash and main menu.
  add("mainMenu/bg_splash.png");
  add("mainMenu/bg_mainMenu.png");
  add("mainMenu/bn_play.png");
  add("mainMenu/luluRemy.png");
  add("mainMenu/holder.png");
  add("mainMenu/bn_info.png");
  // The numbers in these names carry no leading zeros: appShowcase_1.png up to appShowcase_10.png.
  for (int n = 1; n <= 10; ++n) add(format("mainMenu/appShowcase/appShowcase_%d.png", n));

  // Parent lock.
  add("0_childLock/base/bg_black.png");
  add("0_childLock/base/base_blue.png");
  add("0_childLock/bn_close/bn_close_0.png");
  add("0_childLock/bn_close/bn_close_1.png");
  // Digit 0 has this single file, without the second _0 or _1 suffix that digits 1 to 9 get in the
  // loop below.
  add("0_childLock/bn_blue/bn_blue_0.png");
  for (int d = 1; d <= 9; ++d) {
    add(format("0_childLock/bn_blue/bn_blue_%d_0.png", d));
    add(format("0_childLock/bn_blue/bn_blue_%d_1.png", d));
  }

  // Category selection.
  add("selection/bg_selection.jpg");
  for (int n = 1; n <= 16; ++n) add(format("selection/bn_category_%d.png", n));
  add("common/bn_back_1.png");
  add("common/bn_back_2.png");

  // Category controller and the game frame.
  for (int c = 1; c <= 16; ++c) add(format("bg/bg_category_%d.png", c));
  add("bg/bg_strip.png");
  add("common/bn_repeat_1.png");
  add("audio/button.mp3");
  add("audio/others/sound_button.mp3");
  add("fonts/VogueBold.ttf");
  add("fonts/MYRIADPRO-BOLD.ttf");
  add("audio/bg/bg_gameplay.mp3");
  add("audio/bg/bg_mainMenu.mp3");

  // Object pictures: 1 to 20 in every category (match-the-pairs draws from 1 to 20 everywhere).
  for (int c = 1; c <= 16; ++c)
    for (int i = 1; i <= 20; ++i) add(format("categories/category_%d/category_%d_%d.png", c, c, i));

  // Question game.
  add("category.plist");
  add("common/bn_categories_1.png");
  add("common/bn_categories_border.png");
  add("audio/others/sound_object.mp3");
  // Every category has a file numbered 0 besides the numbered names that follow it.
  for (int c = 1; c <= 16; ++c) {
    add(format("audio/categories/category_%d/category_%d_%d.mp3", c, c, 0));
    // Category 16 has 10 names while the others have 20, although the picture loop above expects
    // 20 pictures from category 16 as well.
    int names = c == 16 ? 10 : 20;
    // t counts from zero but the files count from one, so t = 19 gives category_1_20.mp3 in
    // category 1.
    for (int t = 0; t < names; ++t) add(format("audio/categories/category_%d/category_%d_%d.mp3", c, c, t + 1));
  }
  // The suffix here is a literal 00, so this is a different file from category_16_0.mp3, which the
  // loop above has already added. Both are expected.
  add(format("audio/categories/category_%d/category_%d_00.mp3", 16, 16));
  // Only category 16 has these object recordings, one for each of its 10 names.
  for (int i = 1; i <= 10; ++i) add(format("audio/categories/category_%d/object_%d_%d.mp3", 16, 16, i));
  // A sheet needs both of its files, the plist and the png with the same base name.
  for (const char* sheet : {"lulu", "6_remy1", "6_remy2", "pepper"}) {
    add(format("common/%s.plist", sheet));
    add(format("common/%s.png", sheet));
  }

  // Right and wrong voices.
  for (int n = 1; n <= 3; ++n) {
    add(format("audio/right/right_%d.mp3", n));
    add(format("audio/wrong/wrong_%d.mp3", n));
  }

  // Cards of big-or-small, odd-one-out and match-the-pairs.
  for (const char* card : {"bn_card_1", "bn_card_2", "bn_card_3", "bn_card_0", "bn_card2_0", "bn_card_1new",
                           "bn_card_2new", "bn_card_3new", "card"})
    add(format("common/%s.png", card));

  // Spoken instructions: their file names are the titles exactly as shown.
  add("audio/miniGames/PUT  THE  PIECES  TOGETHER.mp3");
  add("audio/miniGames/FIND  THE  MATCHING  PAIRS.mp3");
  // Makes 48 insertions but only 43 distinct paths: kCategoryNouns holds 14 different nouns,
  // giving 28 files, and kOddNouns holds 15.
  for (int c = 0; c < 16; ++c) {
    add(format("audio/miniGames/FIND  THE  SMALLEST  %s.mp3", kCategoryNouns[c]));
    add(format("audio/miniGames/FIND  THE  BIGGEST  %s.mp3", kCategoryNouns[c]));
    // The question mark belongs to the file name and stands directly before the extension.
    add(format("audio/miniGames/WHICH  %s  IS  DIFFERENT?.mp3", kOddNouns[c]));
  }

  // Jigsaw.
  for (int k = 1; k <= 4; ++k) add(format("jigsaw/0_shadows/shadow_%d.png", k));
  // Four pieces per object: 15 categories of 20 objects and one of 10 make 310 objects, or 1240
  // files.
  for (int c = 1; c <= 16; ++c) {
    // The same limit as for the spoken names: category 16 stops at object 10, so its pictures 11
    // to 20 have no jigsaw pieces.
    int objects = c == 16 ? 10 : 20;
    for (int i = 1; i <= objects; ++i)
      for (int k = 1; k <= 4; ++k) add(format("jigsaw/category_%d/%d_%d_%d.png", c, c, i, k));
  }
  add("audio/jigsaw/sound_fit.mp3");
  add("audio/jigsaw/sound_misfit.mp3");

  // Win celebration.
  for (const char* sheet : {"blast_02", "blast_03", "blast_04"}) {
    add(format("common/%s.plist", sheet));
    add(format("common/%s.png", sheet));
  }
  add("audio/others/sfx_win.mp3");

  // Parents' corner.
  for (int k = 1; k <= 6; ++k) {
    add(format("0_moreSection/bgs/bg_focusArea_%d.png", k));
    add(format("0_moreSection/buttons/bn_focusArea_%d_0.png", k));
    add(format("0_moreSection/buttons/bn_focusArea_%d_1.png", k));
  }
  add("0_moreSection/buttons/bn_privacy.png");
  add("0_moreSection/buttons/bn_more.png");
  add("0_moreSection/buttons/bn_close.png");
  add("0_moreSection/buttons/bn_info.png");
  add("0_moreSection/bgs/bg_moreApps.png");
  for (const char* sw : {"music", "voice"}) {
    add(format("0_moreSection/buttons/bn_%s_0.png", sw));
    add(format("0_moreSection/buttons/bn_%s_1.png", sw));
  }
  // The counter is a long to match the %ld in both patterns; changing one means changing the
  // other.
  for (long n = 1; n <= 10; ++n) {
    add(format("0_moreSection/apps/ma_%ld.png", n));
    add(format("0_moreSection/buttons/bn_download_%ld.png", n));
  }

  // Copies the set in its own order, so the list is the same on each call.
  return {p.begin(), p.end()};
}

}  // namespace at
