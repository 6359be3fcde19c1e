#include <gtest/gtest.h>

#include "app/host_activity_bridge.h"
#include "app_fixture.h"

namespace {

using kinderwink::HostActivityBridge;
using nlohmann::json;

class AppHostActivityBridge : public apptest::AppTest {
 protected:
  AppHostActivityBridge() { start(); }

  void callAll() {
    HostActivityBridge::showKidozFeed();
    HostActivityBridge::hideKidozFeed();
    HostActivityBridge::showKidozInterstitial();
    HostActivityBridge::showKidozFeed();  // nothing counts requests: twice is twice
  }
  static json host(const char* method) { return {{"kind", "host"}, {"method", method}}; }
};

TEST_F(AppHostActivityBridge, EachRequestCallsTheHostMethodOfItsName) {
  callAll();
  EXPECT_EQ(take("host"), (std::vector<json>{host("showKidozFeed"), host("hideKidozFeed"),
                                             host("showKidozInterstitial"), host("showKidozFeed")}));
}

TEST_F(AppHostActivityBridge, HostWithoutAMethodMakesThatRequestANoOp) {
  runtime->host().setMethods({"showKidozFeed", "showKidozInterstitial"});
  runtime->events().take();
  callAll();
  const auto events = runtime->events().take();
  std::vector<json> hostEvents;
  for (auto e : events) {
    e.erase("t");
    if (e["kind"] == "host") hostEvents.push_back(e);
  }
  EXPECT_EQ(hostEvents,
            (std::vector<json>{host("showKidozFeed"), host("showKidozInterstitial"), host("showKidozFeed")}));
  EXPECT_EQ(hostEvents.size(), events.size()) << "and nothing else happens";
}

}  // namespace
