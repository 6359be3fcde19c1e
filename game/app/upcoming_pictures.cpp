#include "app/upcoming_pictures.h"

namespace kinderwink {

namespace {
constexpr int kCategories = 16;
constexpr int kPlaces = 9;

std::string number(int n) { return std::to_string(n); }

std::string objectPicture(int category, int object) {
  return "categories/category_" + number(category) + "/category_" + number(category) + "_" + number(object) + ".png";
}
}  // namespace

std::vector<std::string> mainMenuPictures() {
  std::vector<std::string> names = {"mainMenu/bg_mainMenu.png", "mainMenu/bn_play.png", "mainMenu/luluRemy.png",
                                    "mainMenu/holder.png", "mainMenu/bn_info.png"};
  for (int n = 1; n <= 10; ++n)
    if (n != 4) names.push_back("mainMenu/appShowcase/appShowcase_" + number(n) + ".png");
  for (const char* lock :
       {"0_childLock/base/bg_black.png", "0_childLock/base/base_blue.png", "0_childLock/bn_close/bn_close_0.png",
        "0_childLock/bn_close/bn_close_1.png", "0_childLock/bn_blue/bn_blue_0.png"})
    names.emplace_back(lock);
  for (int digit = 1; digit <= 9; ++digit) {
    names.push_back("0_childLock/bn_blue/bn_blue_" + number(digit) + "_0.png");
    names.push_back("0_childLock/bn_blue/bn_blue_" + number(digit) + "_1.png");
  }
  return names;
}

std::vector<std::string> stripPictures() {
  std::vector<std::string> names = {"selection/bg_selection.jpg", "common/bn_back_1.png", "common/bn_back_2.png"};
  for (int c = 1; c <= kCategories; ++c) names.push_back("selection/bn_category_" + number(c) + ".png");
  return names;
}

std::vector<std::string> categoryPictures(int category, const std::vector<int>& objects) {
  // What every game layer builds first: the screen and the header.
  std::vector<std::string> names = {"bg/bg_category_" + number(category) + ".png", "bg/bg_strip.png",
                                    "common/bn_back_1.png", "common/bn_repeat_1.png"};
  for (int i = 1; i <= 4; ++i) names.push_back("jigsaw/0_shadows/shadow_" + number(i) + ".png");
  for (const int object : objects) {
    names.push_back(objectPicture(category, object));
    for (int piece = 1; piece <= 4; ++piece)
      names.push_back("jigsaw/category_" + number(category) + "/" + number(category) + "_" + number(object) + "_" +
                      number(piece) + ".png");
  }
  for (const char* card : {"common/bn_card_1.png", "common/bn_card_2.png", "common/bn_card_3.png",
                           "common/bn_card_1new.png", "common/bn_card_2new.png", "common/bn_card_3new.png"})
    names.emplace_back(card);
  if (category == kPlaces) {
    names.insert(names.end(), {"common/bn_card2_0.png", "common/card.png"});
  } else {
    names.emplace_back("common/bn_card_0.png");
  }
  // The card games' other pictures are left out: one of twenty at random, each small, not worth
  // a megabyte apiece held ahead.
  return names;
}

std::vector<std::string> questionGamePictures(int category, int object) {
  // Whichever character comes, its sheet is the largest picture of the screen.
  return {objectPicture(category, object),
          "common/bn_categories_1.png",
          "common/bn_categories_border.png",
          "common/lulu.png",
          "common/pepper.png",
          "common/6_remy1.png",
          "common/6_remy2.png"};
}

}  // namespace kinderwink
