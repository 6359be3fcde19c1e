/*
 * Checks that a key-value store saves without ever losing the old file, reports what goes wrong
 * and recovers from files it cannot use. The first half runs the store on an in-memory disk that
 * records the steps of a save and can fail or crash at a chosen one; the second half uses the real
 * file system in a temporary folder. A test usually sets values, flushes, and then opens a fresh
 * store on the same file to see what really arrived. Log lines are recorded and counted, so an
 * unexpected message fails a test as much as a lost value does.
 */
#include "kw/key_value_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "kw/file_system.h"
#include "kw/log.h"

namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Keeps the lines in order so that tests can check both their text and their number. It has no
// lock, so lines must not be written from two threads at once.
struct RecordingLog final : kw::Log {
  std::vector<std::string> lines;
  void write(const std::string& line) override { lines.push_back(line); }
};

// A disk that forgets like a real one when the machine dies: file data survives only once
// synced, and changes to the folder (new files, renames, removals) survive in order, but only
// those up to some point after the folder was last synced. One step can be made to fail, or to
// be where the process "crashes": that step and every later one do nothing.
class FakeDisk final : public kw::FileSystem {
 public:
  // `data` is what the running process reads back, `synced` what is left after a crash. Inodes are
  // shared by pointer between the live and the durable folder, so syncing a file counts in both,
  // whatever name it has.
  struct Inode {
    std::string data;
    std::string synced;
  };
  using Entries = std::map<fs::path, std::shared_ptr<Inode>>;
  struct FolderChange {
    fs::path name;
    std::shared_ptr<Inode> inode;  // null: the name goes away
  };

  // Steps that were reached, including one that was made to fail. The step that crashes and those
  // after it are not recorded.
  std::vector<std::string> steps;
  fs::path syncedFolder;
  std::string failingStep;
  std::string crashingStep;
  std::error_code readError;  // what reading a file that exists fails with, when set

  // Every state the disk could come back in after a crash now.
  std::vector<Entries> statesAfterCrash() const {
    // Starts from the last synced folder and adds one pending change at a time, so n changes give
    // n + 1 states. A save stopped at "syncDirectory" has three: the temporary name appears, it
    // goes away, the store's name gets the new inode. That makes four states, the first three with
    // the old store and the last with the new one.
    std::vector<Entries> states{durable_};
    for (const FolderChange& change : pending_) {
      Entries next = states.back();
      apply(next, change);
      states.push_back(std::move(next));
    }
    return states;
  }

  // Makes `state` both the live and the durable folder and throws away unsynced data: a file that
  // was written but never synced comes back empty. The crash and failure settings go too, so the
  // store can be opened again normally. The counter for temporary names runs on.
  void reboot(const Entries& state) {
    entries_ = durable_ = state;
    for (auto& [name, inode] : entries_) inode->data = inode->synced;
    pending_.clear();
    crashed_ = false;
    crashingStep.clear();
    failingStep.clear();
    steps.clear();
  }

  void put(const fs::path& name, const std::string& data) {
    // Data and synced data start equal and the folder is synced at once, so the file is there in
    // any later crash state. Clearing the steps keeps this setup out of what a test compares.
    change(name, std::make_shared<Inode>(Inode{data, data}));
    syncDirectory(name.parent_path());
    steps.clear();
  }
  std::optional<std::string> contents(const fs::path& name) const {
    // No value means there is no such name; an empty string means the file is there and empty.
    const auto found = entries_.find(name);
    return found == entries_.end() ? std::nullopt : std::optional(found->second->data);
  }

  std::optional<std::string> read(const fs::path& file, std::size_t, std::error_code& error) override {
    const auto found = entries_.find(file);
    // An absent file reports "no such file" even when `readError` is set, so a test can tell a
    // first start from a file that fails to read. Reading is not a recorded step, and the size
    // limit is ignored here.
    error = found == entries_.end() ? std::make_error_code(std::errc::no_such_file_or_directory) : readError;
    return found == entries_.end() || error ? std::nullopt : std::optional(found->second->data);
  }

  std::unique_ptr<WriteHandle> createTemporary(const fs::path& beside, fs::path& created,
                                               std::error_code& error) override {
    // Nothing is created and `created` is left alone when this step fails or crashes.
    error = enter("create");
    if (error) return nullptr;
    // The counter gives a new name each time: the first is the target's name with ".tmp-1" added,
    // the next ends in ".tmp-2".
    created = beside.string() + ".tmp-" + std::to_string(++temporaries_);
    auto inode = std::make_shared<Inode>();
    change(created, inode);
    return std::make_unique<Handle>(*this, inode);
  }
  void removeStaleTemporaries(const fs::path&) override {}

  std::vector<fs::path> names() const {
    std::vector<fs::path> result;
    // The map is sorted by path, so the result has a fixed order.
    for (const auto& entry : entries_) result.push_back(entry.first);
    return result;
  }

  std::error_code rename(const fs::path& from, const fs::path& to) override {
    if (const auto error = enter("rename")) return error;
    const auto found = entries_.find(from);
    if (found == entries_.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    // Copied before the first change, because taking the old name away erases the entry that
    // `found` points to.
    const std::shared_ptr<Inode> inode = found->second;
    // A rename is two folder changes, so a crash can fall between them: the temporary name is gone
    // and the target still has its old inode. The new data is lost then, but the old file is
    // whole.
    change(from, nullptr);
    change(to, inode);
    return {};
  }

  std::error_code syncDirectory(const fs::path& folder) override {
    // On failure the pending changes stay pending, so a crash afterwards can still undo them.
    if (const auto error = enter("syncDirectory")) return error;
    syncedFolder = folder;
    // The last state has all pending changes applied. There is one list for the whole disk, so the
    // folder is noted for the tests but does not limit what is made durable.
    durable_ = statesAfterCrash().back();
    pending_.clear();
    return {};
  }

  std::error_code remove(const fs::path& file) override {
    if (const auto error = enter("remove")) return error;
    if (!entries_.count(file)) return std::make_error_code(std::errc::no_such_file_or_directory);
    change(file, nullptr);
    return {};
  }

  // Folders are not modelled; the call exists as a step that can be recorded, failed or crashed.
  std::error_code createDirectories(const fs::path&) override { return enter("createDirectories"); }
  bool exists(const fs::path& file) override { return entries_.count(file) > 0; }

 private:
  // Writes to the inode, not to a name, so it goes on working if the file is renamed while open.
  // It refers to the disk and must not outlive it.
  class Handle final : public WriteHandle {
   public:
    Handle(FakeDisk& disk, std::shared_ptr<Inode> inode) : disk_(disk), inode_(std::move(inode)) {}
    std::error_code write(std::string_view data) override {
      // Must come before the append: a crashed process may not change the data, and `enter` alone
      // would notice too late.
      if (disk_.crashed_ || disk_.crashingStep == "write") return disk_.enter("write");
      // A full disk takes part of the data before it refuses.
      const bool fails = disk_.failingStep == "write";
      // With 100 bytes to write, a failing write leaves 50 in the file, so a store that carried on
      // regardless would show up with a truncated file.
      inode_->data += data.substr(0, fails ? data.size() / 2 : data.size());
      return disk_.enter("write");
    }
    std::error_code sync() override {
      const auto error = disk_.enter("sync");
      // This is the one place where written data becomes able to survive a crash.
      if (!error) inode_->synced = inode_->data;
      return error;
    }
    std::error_code close() override { return disk_.enter("close"); }

   private:
    FakeDisk& disk_;
    std::shared_ptr<Inode> inode_;
  };

  // The gate for the recorded steps. A crash is sticky: once the crashing step is met, later steps
  // fail too and leave no trace. A failure is not: the named step fails whenever it is tried until
  // the test clears it, while others, such as removing the temporary file, still work.
  std::error_code enter(const std::string& step) {
    if (crashed_ || step == crashingStep) {
      crashed_ = true;
      return std::make_error_code(std::errc::io_error);
    }
    steps.push_back(step);
    return step == failingStep ? std::make_error_code(std::errc::no_space_on_device) : std::error_code();
  }

  // Used for the live folder and for the predicted crash states alike, so the two cannot drift
  // apart.
  static void apply(Entries& entries, const FolderChange& change) {
    if (change.inode) {
      entries[change.name] = change.inode;
    } else {
      entries.erase(change.name);
    }
  }

  void change(const fs::path& name, std::shared_ptr<Inode> inode) {
    // Queued and applied together, which keeps the rule that the live folder equals the durable
    // one plus the pending changes in order. Code that edited `entries_` directly would break the
    // crash states.
    pending_.push_back({name, inode});
    apply(entries_, pending_.back());
  }

  // What the running process sees. The next two hold the folder as last synced and the changes
  // made since.
  Entries entries_;
  Entries durable_;
  std::vector<FolderChange> pending_;
  bool crashed_ = false;
  int temporaries_ = 0;
};

const fs::path kFile = "/data/kinderwink/store.json";
// The order matters: the data is written and synced before the rename, so the store's name never
// points to data that could vanish, and the folder is synced last to make the rename itself last.
const std::vector<std::string> kSaveSteps{"createDirectories", "create", "write", "sync", "close", "rename",
                                          "syncDirectory"};

class KeyValueStoreOnFakeDisk : public testing::Test {
 protected:
  // Each test starts with a store already saved with rateCounter 1 and with no recorded steps. The
  // contents are kept byte for byte so tests can tell the old file from a new one.
  KeyValueStoreOnFakeDisk() {
    kw::KeyValueStore first(disk_, kFile, log_);
    first.setIntegerForKey("rateCounter", 1);
    EXPECT_TRUE(first.flush());
    oldContents_ = *disk_.contents(kFile);
    disk_.steps.clear();
  }

  // Opens a second store on the same disk and so reads what was saved, not what the first store
  // remembers. It uses a log of its own, which must stay empty: a file that had to be set aside
  // fails the test here, and `log_` keeps its count.
  int reloaded(const std::string& key) {
    RecordingLog log;
    const kw::KeyValueStore store(disk_, kFile, log);
    EXPECT_THAT(log.lines, IsEmpty());
    return store.getIntegerForKey(key);
  }

  FakeDisk disk_;
  RecordingLog log_;
  std::string oldContents_;
};

// On the store's own thread: the same steps for each save, the newest values last, failures
// logged on the thread that asks; flush and the store's end wait for saves handed over.
TEST_F(KeyValueStoreOnFakeDisk, SavesInTheBackgroundTakeTheSameStepsInOrderAndAreWaitedFor) {
  {
    kw::KeyValueStore store(disk_, kFile, log_);
    store.setSavesInBackground(true);
    std::vector<std::uint64_t> asked;
    store.setObserver({.onFlushAsked = [&](std::uint64_t n) { asked.push_back(n); }});
    store.setIntegerForKey("rateCounter", 2);
    store.flushInBackground();
    store.setIntegerForKey("rateCounter", 3);
    store.flushInBackground();
    // The fake disk has no lock, so the test must wait here before it reads or changes the disk.
    EXPECT_TRUE(store.waitForSaves());
    // Both requests are numbered, from 1 up, even if just one save was made for them.
    EXPECT_EQ(asked, (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(reloaded("rateCounter"), 3);
    // The second save waited for the first, or replaced it before it began.
    std::vector<std::string> twice = kSaveSteps;
    // Seven steps if the second request replaced the first, fourteen if both ran. Any other list
    // means that steps of two saves were mixed or left out.
    twice.insert(twice.end(), kSaveSteps.begin(), kSaveSteps.end());
    EXPECT_TRUE(disk_.steps == kSaveSteps || disk_.steps == twice) << testing::PrintToString(disk_.steps);

    disk_.failingStep = "sync";
    store.setIntegerForKey("rateCounter", 4);
    store.flushInBackground();
    EXPECT_FALSE(store.waitForSaves());
    EXPECT_THAT(log_.lines, ElementsAre(AllOf(HasSubstr(kFile.string()), HasSubstr("No space left on device"))));
    EXPECT_EQ(reloaded("rateCounter"), 3) << "the old file stays";

    disk_.failingStep.clear();
    store.setIntegerForKey("rateCounter", 5);
    store.flushInBackground();
    // This value is set after the hand-over, so the flush must write it after the background save;
    // the other way round the file would end up with 5.
    store.setIntegerForKey("rateCounter", 6);
    EXPECT_TRUE(store.flush()) << "after the save handed over, in order";
    EXPECT_EQ(reloaded("rateCounter"), 6);
    store.setIntegerForKey("rateCounter", 7);
    store.flushInBackground();
  }  // the store's end waits for it
  EXPECT_EQ(reloaded("rateCounter"), 7);
  // One save failed, so there is one line; the later saves added none.
  EXPECT_EQ(log_.lines.size(), 1u);
}

TEST_F(KeyValueStoreOnFakeDisk, SavesInTheOneSafeOrder) {
  kw::KeyValueStore store(disk_, kFile, log_);
  EXPECT_EQ(store.getIntegerForKey("rateCounter"), 1);
  // A key that was never written gives 0, or the default the caller passes.
  EXPECT_EQ(store.getIntegerForKey("neverWritten"), 0);
  EXPECT_EQ(store.getIntegerForKey("neverWritten", 5), 5);
  store.setIntegerForKey("rateCounter", 2);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(disk_.steps, kSaveSteps);
  // The folder synced must be the one that holds the file, since that is where the rename took
  // place.
  EXPECT_EQ(disk_.syncedFolder, kFile.parent_path());
  EXPECT_THAT(disk_.names(), ElementsAre(kFile)) << "the temporary file became the store";
  EXPECT_EQ(reloaded("rateCounter"), 2);
}

class KeyValueStoreCrash : public KeyValueStoreOnFakeDisk, public testing::WithParamInterface<std::string> {};

// Crashes the save at the given step, then starts the disk again in each state it could come back
// in. "never" matches no step, so that row checks a save that ran to its end.
TEST_P(KeyValueStoreCrash, LeavesTheOldOrTheNewFileWhole) {
  std::string newContents;
  {
    // A second disk with the same starting file makes the same save undisturbed, which gives the
    // exact contents a finished save has.
    FakeDisk reference;
    reference.put(kFile, oldContents_);
    kw::KeyValueStore store(reference, kFile, log_);
    store.setIntegerForKey("rateCounter", 2);
    ASSERT_TRUE(store.flush());
    newContents = *reference.contents(kFile);
  }

  kw::KeyValueStore store(disk_, kFile, log_);
  store.setIntegerForKey("rateCounter", 2);
  disk_.crashingStep = GetParam();
  // The result is not checked: it depends on the row, and the test is about what is left on the
  // disk.
  store.flush();

  const std::vector<FakeDisk::Entries> states = disk_.statesAfterCrash();
  for (std::size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("state " + std::to_string(i) + " of " + std::to_string(states.size()));
    ASSERT_TRUE(states[i].count(kFile));
    // Looks at the synced data, since that is what a restart finds. A partly written file would
    // match neither the old nor the new contents.
    const std::string& onDisk = states[i].at(kFile)->synced;
    EXPECT_TRUE(onDisk == oldContents_ || onDisk == newContents) << onDisk;
    // Needed before reloading: it ends the crash and drops the unsynced data, as a restart would.
    disk_.reboot(states[i]);
    const int value = reloaded("rateCounter");
    EXPECT_TRUE(value == 1 || value == 2) << value;
  }
}

// The step names also serve as test names, for which GoogleTest needs unique names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(KeyValueStore, KeyValueStoreCrash,
                         testing::Values("createDirectories", "create", "write", "sync", "close", "rename",
                                         "syncDirectory", "never"),
                         [](const testing::TestParamInfo<std::string>& row) { return row.param; });

class KeyValueStoreFullDisk : public KeyValueStoreOnFakeDisk, public testing::WithParamInterface<std::string> {};

TEST_P(KeyValueStoreFullDisk, KeepsTheOldFileAndTheValuesAndCanRetry) {
  kw::KeyValueStore store(disk_, kFile, log_);
  std::vector<bool> flushes;
  std::vector<std::pair<std::string, int>> sets;
  // The observer's callbacks write to the two vectors above, which are declared after the store,
  // so it must not be called once they are gone.
  store.setObserver({.onSet = [&](const std::string& key, int value) { sets.emplace_back(key, value); },
                     .onFlush = [&](bool saved) { flushes.push_back(saved); }});
  store.setIntegerForKey("rateCounter", 2);
  disk_.failingStep = GetParam();

  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.getIntegerForKey("rateCounter"), 2);
  // When the folder sync fails the rename has already happened, so the file under the store's name
  // is the new one. For the earlier steps the old file must still be there.
  if (GetParam() != "syncDirectory") {
    EXPECT_EQ(disk_.contents(kFile), oldContents_);
    EXPECT_THAT(disk_.names(), ElementsAre(kFile)) << "the temporary file is cleaned up";
  }
  EXPECT_THAT(log_.lines, ElementsAre(AllOf(HasSubstr(kFile.string()), HasSubstr("No space left on device"))));

  disk_.failingStep.clear();
  // No value is set again in between: the failed flush must have kept the change as unsaved. The
  // observer therefore sees one set and two flushes, the first false and the second true.
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(reloaded("rateCounter"), 2);
  EXPECT_EQ(flushes, (std::vector<bool>{false, true}));
  EXPECT_EQ(sets, (std::vector<std::pair<std::string, int>>{{"rateCounter", 2}}));
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, KeyValueStoreFullDisk,
                         testing::Values("createDirectories", "create", "write", "sync", "close", "rename",
                                         "syncDirectory"),
                         [](const testing::TestParamInfo<std::string>& row) { return row.param; });

// A file that is there but cannot be read (a bad sector, wrong permissions) cannot be trusted
// either: it is set aside like a broken one, and the game starts with fresh settings.
class KeyValueStoreUnreadable : public KeyValueStoreOnFakeDisk, public testing::WithParamInterface<std::errc> {};

TEST_P(KeyValueStoreUnreadable, IsSetAsideAndReplaced) {
  // The fixture has already saved a good file, so it is the read that fails, not the contents.
  disk_.readError = std::make_error_code(GetParam());
  {
    kw::KeyValueStore store(disk_, kFile, log_);
    EXPECT_TRUE(store.values().empty());
    // The file is moved, not copied, so its old name is free for the next save.
    EXPECT_FALSE(disk_.contents(kFile));
    EXPECT_EQ(disk_.contents(kFile.string() + ".corrupt-1"), oldContents_) << "kept as it was";
    EXPECT_THAT(log_.lines, ElementsAre(AllOf(HasSubstr(kFile.string()), HasSubstr("cannot be read"),
                                              HasSubstr(disk_.readError.message()), HasSubstr("corrupt-1"))));
    store.setIntegerForKey("rateCounter", 5);
    ASSERT_TRUE(store.flush());
  }
  // The error would otherwise hit the new file as well when it is read back.
  disk_.readError.clear();
  EXPECT_EQ(reloaded("rateCounter"), 5);
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, KeyValueStoreUnreadable,
                         testing::Values(std::errc::io_error, std::errc::permission_denied, std::errc::is_a_directory),
                         [](const testing::TestParamInfo<std::errc>& row) {
                           // Test names must be unique. Another error code added to the list needs
                           // a case of its own, or it would share the name given by the default.
                           switch (row.param) {
                             case std::errc::io_error: return std::string("ioError");
                             case std::errc::permission_denied: return std::string("permissionDenied");
                             default: return std::string("isADirectory");
                           }
                         });

// --- the real disk

class KeyValueStoreOnDisk : public testing::Test {
 protected:
  // `remove_all` deletes symbolic links themselves and does not follow them, so links planted by
  // the tests do no harm to what they point to.
  ~KeyValueStoreOnDisk() override { fs::remove_all(folder_); }

  static fs::path makeFolder() {
    std::string pattern = (fs::temp_directory_path() / "kw-store-XXXXXX").string();
    // `mkdtemp` replaces the X's in place, so it needs a writable buffer. The new folder has a
    // unique name, which keeps tests that run side by side apart.
    return mkdtemp(pattern.data());
  }
  static std::string slurp(const fs::path& file) {
    std::ostringstream out;
    // Binary mode keeps the bytes as they are. A file that cannot be opened also gives an empty
    // string, so a test that cares about the difference has to check that it exists.
    out << std::ifstream(file, std::ios::binary).rdbuf();
    return out.str();
  }
  void put(const fs::path& file, const std::string& contents) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of the statement, so the contents are
    // written out before a store opens the file.
    std::ofstream(file, std::ios::binary) << contents;
  }

  // Declared before `file_`, whose initial value is built from it; members are initialized in
  // order of declaration.
  fs::path folder_ = makeFolder();
  fs::path file_ = folder_ / "deep/er/store.json";
  std::unique_ptr<kw::FileSystem> disk_ = kw::makePosixFileSystem();
  RecordingLog log_;
};

TEST_F(KeyValueStoreOnDisk, RoundTripsThroughANewFolder) {
  {
    kw::KeyValueStore store(*disk_, file_, log_);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(fs::exists(file_)) << "nothing is written before a flush";
    store.setIntegerForKey("soundOn", 1);
    // The smallest and the largest int must survive the trip through text; one step beyond either
    // is treated as a broken file further down.
    store.setIntegerForKey("lowest", INT_MIN);
    store.setIntegerForKey("highest", INT_MAX);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
  const kw::KeyValueStore reloaded(*disk_, file_, log_);
  EXPECT_EQ(reloaded.values(), (std::map<std::string, int>{{"soundOn", 1}, {"lowest", INT_MIN}, {"highest", INT_MAX}}));
  EXPECT_THAT(slurp(file_), HasSubstr("\"format\": 1"));
  EXPECT_THAT(log_.lines, IsEmpty());
}

TEST_F(KeyValueStoreOnDisk, AFolderThatCannotBeMadeFailsTheFlushNotTheGame) {
  // A regular file already has the name the folder would need, so creating the folder fails
  // without any change of permissions.
  put(folder_ / "blocked", "a file where the folder should be");
  kw::KeyValueStore store(*disk_, folder_ / "blocked/store.json", log_);
  store.setIntegerForKey("rateCounter", 3);
  EXPECT_FALSE(store.flush());
  // The value stays in memory, so the game can go on with it although nothing was saved.
  EXPECT_EQ(store.getIntegerForKey("rateCounter"), 3);
  EXPECT_THAT(log_.lines, ElementsAre(HasSubstr("blocked/store.json")));
}

// The label names the test and is what GoogleTest prints through `PrintTo`; the contents may hold
// bytes that do not print.
struct Corruption {
  const char* label;
  std::string contents;
  friend void PrintTo(const Corruption& c, std::ostream* out) { *out << c.label; }
};

class KeyValueStoreCorrupt : public KeyValueStoreOnDisk, public testing::WithParamInterface<Corruption> {};

TEST_P(KeyValueStoreCorrupt, IsSetAsideAndReplaced) {
  put(file_, GetParam().contents);
  // The first free name is already taken, so the store must go on to ".corrupt-2" and leave the
  // earlier file as it was.
  put(file_.string() + ".corrupt-1", "an earlier casualty");
  {
    kw::KeyValueStore store(*disk_, file_, log_);
    // Several rows hold text that is partly usable, but nothing of it is taken over: the store
    // starts empty.
    EXPECT_EQ(store.getIntegerForKey("rateCounter"), 0);
    EXPECT_TRUE(store.values().empty());
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(slurp(file_.string() + ".corrupt-2"), GetParam().contents) << "kept as it was";
    EXPECT_EQ(slurp(file_.string() + ".corrupt-1"), "an earlier casualty");
    EXPECT_THAT(log_.lines, ElementsAre(AllOf(HasSubstr(file_.string()), HasSubstr("corrupt-2"))));
    store.setIntegerForKey("rateCounter", 4);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_EQ(kw::KeyValueStore(*disk_, file_, log_).getIntegerForKey("rateCounter"), 4);
  // Still the one line from setting the file aside; the store opened just now read the new file
  // without complaint.
  EXPECT_EQ(log_.lines.size(), 1u);
}

// The rows go from unreadable text to valid JSON with the wrong shape, format or value type. The
// last two are one beyond the range of a 32-bit int: 2147483648 is the maximum plus one,
// -2147483649 the minimum minus one. "garbage" passes its length, 11, because it contains NUL
// bytes, at which a plain C string would end.
INSTANTIATE_TEST_SUITE_P(KeyValueStore, KeyValueStoreCorrupt,
                         testing::Values(Corruption{"empty", ""},
                                         Corruption{"truncated", R"({"format":1,"values":{"rateCounter":)"},
                                         Corruption{"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\x01", 11)},
                                         Corruption{"notAnObject", "[1,2]"},
                                         Corruption{"otherFormat", R"({"format":2,"values":{}})"},
                                         Corruption{"noValues", R"({"format":1})"},
                                         Corruption{"realValue", R"({"format":1,"values":{"a":2.5}})"},
                                         Corruption{"textValue", R"({"format":1,"values":{"a":"3"}})"},
                                         Corruption{"boolValue", R"({"format":1,"values":{"a":true}})"},
                                         Corruption{"tooBig", R"({"format":1,"values":{"a":2147483648}})"},
                                         Corruption{"tooSmall", R"({"format":1,"values":{"a":-2147483649}})"}),
                         [](const testing::TestParamInfo<Corruption>& row) { return std::string(row.param.label); });

// --- what else may stand in the data folder

// A planted name must not be written through, and must not stop the saves.
struct Planted {
  const char* label;
  void (*plant)(const fs::path& name, const fs::path& outside);
  friend void PrintTo(const Planted& p, std::ostream* out) { *out << p.label; }
};

class KeyValueStorePlanted : public KeyValueStoreOnDisk, public testing::WithParamInterface<Planted> {};

TEST_P(KeyValueStorePlanted, AtTheTemporaryNameIsNeitherFollowedNorInTheWay) {
  fs::create_directories(file_.parent_path());
  const fs::path outside = folder_ / "outside.txt";
  put(outside, "a file of the user's");
  const fs::path oldTemporary = file_.string() + ".tmp";
  // Planted before the store opens, so both opening and saving meet it.
  GetParam().plant(oldTemporary, outside);
  {
    kw::KeyValueStore store(*disk_, file_, log_);
    // Saves three times, so that anything one save leaves behind gets the chance to stop the next.
    for (int value = 1; value <= 3; ++value) {
      store.setIntegerForKey("rateCounter", value);
      EXPECT_TRUE(store.flush()) << "save " << value;
    }
  }
  EXPECT_EQ(slurp(outside), "a file of the user's");
  // `symlink_status` looks at the name itself. Plain `status` would follow a link and call it a
  // regular file if its target is one.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_))) << "the store is a file of its own";
  // Needed for the link to nowhere, which `exists` on the path alone would report as absent.
  EXPECT_TRUE(fs::exists(fs::symlink_status(oldTemporary))) << "what was planted is left where it was";
  EXPECT_EQ(kw::KeyValueStore(*disk_, file_, log_).getIntegerForKey("rateCounter"), 3);
  EXPECT_THAT(log_.lines, IsEmpty());
}

// The lambdas capture nothing, so they convert to the plain function pointer in `Planted`. A
// folder with a file in it is a row of its own because `rmdir` and `remove` refuse it, unlike an
// empty folder.
INSTANTIATE_TEST_SUITE_P(
    KeyValueStore, KeyValueStorePlanted,
    testing::Values(Planted{"linkToAFileOutside",
                            [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside, name); }},
                    Planted{"linkToNowhere",
                            [](const fs::path& name, const fs::path& outside) {
                              fs::create_symlink(outside.string() + ".none", name);
                            }},
                    Planted{"folder", [](const fs::path& name, const fs::path&) { fs::create_directory(name); }},
                    Planted{"folderWithAFile",
                            [](const fs::path& name, const fs::path&) {
                              fs::create_directory(name);
                              std::ofstream(name / "inside") << "x";
                            }}),
    [](const testing::TestParamInfo<Planted>& row) { return std::string(row.param.label); });

// Ends the test process if the case does not finish in time: a store that waits on what it
// opens must fail here, not block the suite.
struct Deadline {
  // `alarm` sends SIGALRM, which by default ends the process. There is one alarm per process, so
  // two of these must not overlap: the second would replace the first, and whichever ended first
  // would cancel it. Copying is forbidden for the same reason.
  explicit Deadline(unsigned seconds) { alarm(seconds); }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

// `make` puts something other than a plain small file at the store's name, and `why` is the reason
// the log must give for refusing it.
struct SpecialFile {
  const char* label;
  void (*make)(const fs::path& name, const fs::path& outside);
  const char* why;
  friend void PrintTo(const SpecialFile& p, std::ostream* out) { *out << p.label; }
};

class KeyValueStoreSpecialFile : public KeyValueStoreOnDisk, public testing::WithParamInterface<SpecialFile> {};

TEST_P(KeyValueStoreSpecialFile, IsSetAsideAtOnceWithoutBeingReadThrough) {
  const Deadline deadline(20);
  fs::create_directories(file_.parent_path());
  const fs::path outside = folder_ / "outside.json";
  // A valid store with a value in it: if a link to it were followed, the values would not be empty
  // and the test would notice.
  put(outside, R"({"format":1,"values":{"rateCounter":2}})");
  GetParam().make(file_, outside);
  // Taken before the store opens, and without following links, so that the check below can tell
  // whether the thing itself was moved and not a copy of what it led to.
  const auto kind = fs::symlink_status(file_).type();
  {
    kw::KeyValueStore store(*disk_, file_, log_);
    EXPECT_TRUE(store.values().empty());
    const fs::path aside = file_.string() + ".corrupt-1";
    EXPECT_EQ(fs::symlink_status(aside).type(), kind) << "set aside as it was";
    EXPECT_THAT(log_.lines,
                ElementsAre(AllOf(HasSubstr(file_.string()), HasSubstr(GetParam().why), HasSubstr("corrupt-1"))));
    store.setIntegerForKey("rateCounter", 5);
    ASSERT_TRUE(store.flush());
  }
  // Neither setting the link aside nor saving afterwards may write through to the file it pointed
  // to.
  EXPECT_EQ(slurp(outside), R"({"format":1,"values":{"rateCounter":2}})");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
  EXPECT_EQ(kw::KeyValueStore(*disk_, file_, log_).getIntegerForKey("rateCounter"), 5);
  EXPECT_EQ(log_.lines.size(), 1u);
}

// Opening a FIFO to read normally blocks until a writer comes, and /dev/zero never ends, so these
// two would hang a store that simply read the file. The last row is valid JSON, as trailing spaces
// are allowed; its 70000 spaces alone exceed 64 KB, which is 65536 bytes, so size is the one
// reason to refuse it.
INSTANTIATE_TEST_SUITE_P(
    KeyValueStore, KeyValueStoreSpecialFile,
    testing::Values(
        SpecialFile{"fifo", [](const fs::path& name, const fs::path&) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); },
                    "not a regular file"},
        SpecialFile{"linkToDevZero",
                    [](const fs::path& name, const fs::path&) { fs::create_symlink("/dev/zero", name); },
                    "not a regular file"},
        SpecialFile{"linkToAStoreOutside",
                    [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside, name); },
                    "not a regular file"},
        SpecialFile{"folder", [](const fs::path& name, const fs::path&) { fs::create_directory(name); },
                    "not a regular file"},
        SpecialFile{"tooLarge",
                    [](const fs::path& name, const fs::path&) {
                      // A valid store, but padded far beyond anything the game writes.
                      std::ofstream(name) << R"({"format":1,"values":{"rateCounter":2}})" << std::string(70000, ' ');
                    },
                    "larger than 64 KB"}),
    [](const testing::TestParamInfo<SpecialFile>& row) { return std::string(row.param.label); });

// A process that is gone, for names that say which process wrote them.
pid_t deadProcess() {
  const pid_t child = fork();
  // `_exit` skips the exit handlers and buffered output that the child inherited from the test
  // process.
  if (child == 0) _exit(0);
  // Waiting reaps the child. Until then it would be a zombie whose id still counts as that of an
  // existing process.
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(KeyValueStoreOnDisk, OpeningRemovesOnlyTheTemporariesOfSavesThatCannotFinish) {
  const std::string base = file_.string();
  const std::string dead = std::to_string(deadProcess());
  const std::string alive = std::to_string(getpid());
  // Two reasons to remove: the writer's process is gone, or the file is too old although a process
  // with that id is running. The running one here is the test itself.
  const std::vector<std::string> removed{base + ".tmp-" + dead + "-aB3dE9", base + ".tmp-" + alive + "-old000"};
  // Near misses of the name pattern: the ending has five or seven characters instead of six, the
  // process id is not a number, or the name belongs to another file in the same folder.
  const std::vector<std::string> kept{
      base + ".tmp-" + alive + "-aB3dE9",  // a save under way in a running process
      base + ".tmp",                       // not a name of ours
      base + ".tmp-" + dead + "-short",    // nor these
      base + ".tmp-" + dead + "-aB3dE9x",
      base + ".tmp-x" + dead + "-aB3dE9",
      file_.parent_path().string() + "/other.json.tmp-" + dead + "-aB3dE9",
  };
  for (const auto& name : removed) put(name, "left by a crash");
  for (const auto& name : kept) put(name, "not ours to remove");
  // Its writer's id may have been given to another process since: an hour is far longer than
  // any save.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
  // Set after the file was written, since writing would make it new again.
  fs::last_write_time(removed[1], longAgo);
  // These two names fit the pattern, with a dead process and six characters at the end, so it is
  // their type alone that must save them.
  const std::string folderOfThatName = base + ".tmp-" + dead + "-Folder";
  fs::create_directory(folderOfThatName);
  const std::string linkOfThatName = base + ".tmp-" + dead + "-Linked";
  // The target does not exist, so the checks below must look at the link and not through it.
  fs::create_symlink(folder_ / "elsewhere", linkOfThatName);

  // Opening the store is all that happens; no value is set and no save is asked for.
  const kw::KeyValueStore store(*disk_, file_, log_);
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(fs::symlink_status(name))) << name;
  EXPECT_TRUE(fs::is_directory(folderOfThatName));
  EXPECT_TRUE(fs::is_symlink(linkOfThatName));
  EXPECT_THAT(log_.lines, IsEmpty());
}

}  // namespace
