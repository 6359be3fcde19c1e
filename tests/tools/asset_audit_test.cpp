// The content audit on a copy of the pack: a picture the game would refuse fails the audit.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bounded_run.h"
#include "huge_png.h"

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::HasSubstr;

fs::path packFolder() {
  const char* resources = std::getenv("KINDERWINK_RESOURCES");
  return fs::path(resources && *resources ? resources : KINDERWINK_RESOURCES_DIR) / "2x";
}

class AssetAudit : public testing::Test {
 protected:
  AssetAudit() {
    // Linked, not copied: quick, and every file that is changed is replaced, never written to.
    fs::copy(packFolder(), pack_, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  }
  ~AssetAudit() override { fs::remove_all(root_); }

  void replace(const std::string& relative, const std::string& bytes) {
    fs::remove(pack_ / relative);
    std::ofstream(pack_ / relative, std::ios::binary) << bytes;
  }

  kwtest::BoundedRun audit() {
    // The tool leaves its last allocations to the end of the process, as the build runs it.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    return kwtest::runBounded({KW_ASSETTOOL, "audit", "--out", pack_.string()}, "", std::chrono::seconds(240));
  }

  static fs::path makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "kw-audit-XXXXXX").string();
    return mkdtemp(pattern.data());
  }

  fs::path root_ = makeFolder();
  fs::path pack_ = root_ / "2x";
};

TEST_F(AssetAudit, FailsOnAPictureBeyondTheGamesLimitsAndPassesThePackAsItIs) {
  const kwtest::BoundedRun asItIs = audit();
  ASSERT_EQ(asItIs.exitCode, 0) << asItIs.err;

  // A whole, valid picture (it decodes), but of 900 megapixels.
  replace("bg/bg_category_1.png", kwtest::blackPng(30000, 30000));
  const kwtest::BoundedRun run = audit();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_THAT(run.err, AllOf(HasSubstr("bg/bg_category_1.png"), HasSubstr("would refuse"), HasSubstr("30000x30000")));
}

}  // namespace
