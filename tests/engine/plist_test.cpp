#include <gtest/gtest.h>

#include "kw/file_utils.h"

namespace {

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n" +
         body + "\n</plist>\n";
}

TEST(Plist, ReadsEveryKindOfValue) {
  const std::string xml = plist(R"(<dict>
    <key>name</key><string>Tom &amp; <![CDATA[<Lulu>]]></string>
    <key>space</key><string> </string>
    <key>count</key><integer> -12 </integer>
    <key>big</key><integer>9007199254740993</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2020-01-02T03:04:05Z</date>
    <key>blob</key><data>AAEC</data>
    <!-- a comment between entries -->
    <key>list</key><array><integer>1</integer><dict/><array/></array>
    <key>count</key><integer>3</integer>
  </dict>)");
  std::string error;
  const std::optional<kw::Value> value = kw::parsePlist(xml, &error);
  ASSERT_TRUE(value) << error;
  const kw::ValueMap& map = value->asMap();
  EXPECT_EQ(map.at("name"), kw::Value("Tom & <Lulu>"));
  EXPECT_EQ(map.at("space"), kw::Value(" "));
  EXPECT_EQ(map.at("count"), kw::Value(3)) << "a repeated key keeps its last value";
  EXPECT_EQ(map.at("big").asString(), "9007199254740993");
  EXPECT_EQ(map.at("ratio"), kw::Value(0.25));
  EXPECT_EQ(map.at("on"), kw::Value(true));
  EXPECT_EQ(map.at("off"), kw::Value(false));
  EXPECT_EQ(map.at("when"), kw::Value("2020-01-02T03:04:05Z"));
  EXPECT_EQ(map.at("blob"), kw::Value("AAEC"));
  EXPECT_EQ(map.at("list"),
            kw::Value(kw::ValueVector{kw::Value(1), kw::Value(kw::ValueMap{}), kw::Value(kw::ValueVector{})}));
}

struct Broken {
  const char* label;
  std::string xml;
  const char* mentions;  // the error must say what is wrong
  friend void PrintTo(const Broken& b, std::ostream* out) { *out << b.label; }
};

class PlistRefuses : public testing::TestWithParam<Broken> {};

TEST_P(PlistRefuses, WithAMessageSayingWhy) {
  std::string error;
  EXPECT_FALSE(kw::parsePlist(GetParam().xml, &error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

std::string deeplyNested() {
  std::string body;
  for (int i = 0; i < 1000; ++i) body += "<array>";
  for (int i = 0; i < 1000; ++i) body += "</array>";
  return plist(body);
}

INSTANTIATE_TEST_SUITE_P(
    Plist, PlistRefuses,
    testing::Values(Broken{"empty", "", "invalid XML"}, Broken{"notXml", "frames: {}", "invalid XML"},
                    Broken{"unclosed", plist("<dict><key>a</key><string>b</string>"), "invalid XML at line"},
                    Broken{"wrongRoot", "<dict><key>a</key><true/></dict>", "root element is <dict>"},
                    Broken{"emptyPlist", plist(""), "empty"},
                    Broken{"keyWithoutValue", plist("<dict><key>lonely</key></dict>"), "\"lonely\" has no value"},
                    Broken{"valueWithoutKey", plist("<dict><string>x</string></dict>"), "where a <key> belongs"},
                    Broken{"badInteger", plist("<dict>\n<key>n</key><integer>12a</integer></dict>"), "line 5"},
                    Broken{"integerTooBig", plist("<integer>99999999999999999999</integer>"), "not a whole number"},
                    Broken{"badReal", plist("<real>half</real>"), "not a number"},
                    Broken{"unknownElement", plist("<set/>"), "unknown element <set>"},
                    Broken{"tooDeep", deeplyNested(), "deeper than"}),
    [](const testing::TestParamInfo<Broken>& row) { return std::string(row.param.label); });

}  // namespace
