#include <gtest/gtest.h>

#include "app_fixture.h"

namespace {

using kw::Color3B;

class Palette : public apptest::AppTest {
 protected:
  Palette() { launch(); }
};

TEST_F(Palette, ChooseColorFollowsTheCurrentCategoryAndIsBlackOutsideTheTable) {
  const std::vector<std::pair<int, Color3B>> table{
      {-1, {0, 0, 0}},       {0, {0, 0, 0}},        {1, {233, 209, 70}},   {2, {210, 230, 74}},   {3, {137, 230, 251}},
      {4, {249, 217, 107}},  {5, {243, 177, 119}},  {6, {203, 117, 247}},  {7, {244, 188, 114}},  {8, {240, 146, 153}},
      {9, {203, 117, 247}},  {10, {107, 229, 158}}, {11, {137, 230, 251}}, {12, {242, 165, 196}}, {13, {249, 217, 107}},
      {14, {123, 189, 249}}, {15, {250, 226, 141}}, {16, {250, 226, 141}}, {17, {0, 0, 0}},       {1000, {0, 0, 0}},
  };
  for (const auto& [category, colour] : table) {
    manager().category = category;
    EXPECT_EQ(kinderwink::AppShell::getDelegate()->chooseColor(), colour) << "category " << category;
  }
}

TEST_F(Palette, BorderColorTablesAreSeparateAndBlackOutsideTheirRange) {
  const std::vector<std::pair<int, Color3B>> frames{
      {-1, {0, 0, 0}},      {0, {0, 0, 0}},     {1, {255, 100, 100}}, {2, {0, 153, 255}},
      {3, {66, 191, 0}},    {4, {243, 194, 0}}, {5, {255, 153, 0}},   {6, {255, 147, 206}},
      {7, {213, 119, 255}}, {8, {0, 191, 255}}, {9, {0, 0, 0}},
  };
  const std::vector<std::pair<int, Color3B>> colours{
      {-1, {0, 0, 0}},      {0, {255, 100, 100}}, {1, {0, 191, 255}},   {2, {66, 191, 0}},
      {3, {243, 194, 0}},   {4, {255, 153, 0}},   {5, {255, 147, 206}}, {6, {75, 75, 75}},
      {7, {151, 151, 151}}, {8, {215, 107, 26}},  {9, {213, 119, 255}}, {10, {0, 0, 0}},
  };
  kinderwink::AppShell& app = *kinderwink::AppShell::getDelegate();
  for (const auto& [index, colour] : frames)
    EXPECT_EQ(app.borderColor(index), colour) << "borderColor(" << index << ")";
  for (const auto& [index, colour] : colours)
    EXPECT_EQ(app.borderColor16(index), colour) << "borderColor16(" << index << ")";
}

}  // namespace
