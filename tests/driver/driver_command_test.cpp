// Reading driver lines on their own, without a game behind them.

#include "kw/headless/driver_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kw::headless::CommandError;
using kw::headless::DriverCommand;
using kw::headless::parseDriverCommand;
namespace command = kw::headless::command;
using testing::HasSubstr;

CommandError refusal(const std::string& line) {
  const auto parsed = parseDriverCommand(line);
  if (const auto* error = std::get_if<CommandError>(&parsed)) return *error;
  ADD_FAILURE() << line << " was taken as a command";
  return {};
}

template <class Command>
Command taken(const std::string& line) {
  const auto parsed = parseDriverCommand(line);
  if (const auto* read = std::get_if<DriverCommand>(&parsed)) {
    if (const auto* c = std::get_if<Command>(read)) return *c;
  }
  ADD_FAILURE() << line << " was not read as the expected command";
  return {};
}

TEST(DriverCommand, ReadsEachCommandWithItsArgumentsAndDefaults) {
  EXPECT_DOUBLE_EQ(taken<command::Advance>(R"({"cmd":"advance","seconds":2.5})").seconds, 2.5);
  const auto touch = taken<command::Touch>(R"({"cmd":"touch","phase":"moved","x":3,"y":4,"id":2})");
  EXPECT_EQ(touch.phase, kw::TouchPhase::Moved);
  EXPECT_FLOAT_EQ(touch.at.y, 4);
  EXPECT_EQ(touch.id, 2);
  EXPECT_EQ(taken<command::Touch>(R"({"cmd":"touch","phase":"ended","x":3,"y":4})").id, 0);
  const auto drag = taken<command::Drag>(R"({"cmd":"drag","from":[1,2],"to":[3,4]})");
  EXPECT_FLOAT_EQ(drag.to.x, 3);
  EXPECT_DOUBLE_EQ(drag.seconds, 0.2);
  EXPECT_EQ(taken<command::Key>(R"({"cmd":"key","code":6})").code, 6);
  EXPECT_EQ(taken<command::Random>(R"({"cmd":"random","values":[0,4294967295]})").values,
            (std::vector<std::uint32_t>{0, 4294967295u}));
  EXPECT_EQ(taken<command::Screenshot>(R"({"cmd":"screenshot","path":"a.png"})").path, "a.png");
}

TEST(DriverCommand, SaysWhatKindOfLineItRefuses) {
  EXPECT_EQ(refusal("not json").kind, CommandError::Kind::NotAnObject);
  EXPECT_EQ(refusal("[1]").kind, CommandError::Kind::NotAnObject);
  EXPECT_EQ(refusal(R"({"cmd":"fly"})").kind, CommandError::Kind::UnknownCommand);
  EXPECT_EQ(refusal(R"({"nocmd":1})").kind, CommandError::Kind::UnknownCommand);
  EXPECT_EQ(refusal(R"({"cmd":"advance","seconds":3601})").kind, CommandError::Kind::BadArguments);
}

// A double beyond the float range once turned into an infinite (or undefined) point.
TEST(DriverCommand, RefusesCoordinatesBeyondTheFloatRange) {
  EXPECT_THAT(refusal(R"({"cmd":"tap","x":1e300,"y":1})").message, HasSubstr("'x' is out of range"));
  EXPECT_THAT(refusal(R"({"cmd":"touch","phase":"began","x":1,"y":-1e39})").message, HasSubstr("'y' is out of range"));
  EXPECT_THAT(refusal(R"({"cmd":"drag","from":[1,1],"to":[1e300,1]})").message, HasSubstr("'to' is out of range"));
  EXPECT_FLOAT_EQ(taken<command::Tap>(R"({"cmd":"tap","x":3e38,"y":1})").at.x, 3e38f);
}

// What a line holds before it is read at all: a NUL (which once ended the line early or cut a
// path short), more than a megabyte, brackets nested deeper than any command.
TEST(DriverCommand, RefusesNulsOverlongLinesAndDeepNesting) {
  const struct {
    std::string line;
    const char* says;
  } cases[] = {
      {std::string("{\"cmd\":\"quit\"}\0junk", 19), "NUL"},
      {R"({"cmd":"screenshot","path":"shot.png\u0000.txt"})", "'path' must not hold a NUL"},
      {R"({"cmd":"quit\u0000"})", "'cmd' must not hold a NUL"},
      {R"({"cmd":"touch","phase":"began\u0000","x":1,"y":1})", "NUL"},
      {R"({"cmd":"tap","x":1,"y":1,"note":")" + std::string(kw::headless::kMaxDriverLineBytes, 'n') + "\"}",
       "at most 1048576 bytes"},
      {std::string(100000, '['), "levels deep"},
      {R"({"cmd":"tap","x":)" + std::string(40, '[') + std::string(40, ']') + "}", "levels deep"},
  };
  for (const auto& c : cases) EXPECT_THAT(refusal(c.line).message, HasSubstr(c.says)) << c.line.substr(0, 80);
  EXPECT_EQ(taken<command::Random>(R"({"cmd":"random","values":[1,2,3]})").values.size(), 3u) << "a list still reads";
}

TEST(DriverCommand, EchoesAtMostAFewHundredBytesOfWhatItRefuses) {
  const std::string longName(50000, 'x');
  for (const std::string& line : {R"({"cmd":")" + longName + R"("})", "nonsense " + longName,
                                  R"({"cmd":")" + std::string(300, 'y') + "\u00e9\u00e9\u00e9" + R"("})"}) {
    const std::string message = refusal(line).message;
    EXPECT_LT(message.size(), 300u);
    EXPECT_THAT(message, HasSubstr("..."));
  }
  EXPECT_EQ(refusal(R"({"cmd":"fly"})").message, "unknown command 'fly'") << "a short name comes back whole";
}

}  // namespace
