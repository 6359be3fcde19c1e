// kinderwink-assettool: generates the content pack into the asset folder and audits it.
//
//   kinderwink-assettool generate --content DIR --out DIR --cache DIR --twemoji DIR
//                                 [--contact DIR] [--jobs N] [--force]
//   kinderwink-assettool audit --out DIR [--jobs N]
//
// Generation is incremental: each job's key (a hash of its inputs and of the version of the code
// that draws it) is kept in the cache folder, and a job runs only when its key changed or one of
// its files is missing.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "audit.h"
#include "image.h"
#include "jobs.h"

namespace at {

// Makes the parent folders first, so a job can open the returned path for writing at once. A run
// that reaches its end deletes the whole tmp folder, so nothing kept here can be relied on by the
// next run.
fs::path Context::tmp(const std::string& name) const {
  fs::path p = cacheDir / "tmp" / name;
  ensureParent(p);
  return p;
}

namespace {

struct Options {
  std::string command;
  fs::path content, out, cache, twemoji, contact, mixReport;
  // 0 stands for "not given"; parse replaces it with a real thread count before anyone reads it.
  unsigned jobs = 0;
  bool force = false;
};

// Leaves with status 2, apart from the 1 that failed runs return. Since it does not return,
// callers need no code after it.
[[noreturn]] void usage() {
  std::cerr << "usage: kinderwink-assettool generate --content DIR --out DIR --cache DIR --twemoji DIR "
               "[--contact DIR] [--jobs N] [--force]\n"
               "       kinderwink-assettool audit --out DIR [--jobs N] [--mix-report FILE]\n";
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  if (argc < 2) usage();
  o.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the word after the current flag and moves i onto it, so the loop does not read the
    // value as a flag. With "--out X" at positions 2 and 3, it returns argv[3] and the loop goes
    // on at 4. A flag with nothing after it ends in usage.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--content")
      o.content = value();
    else if (a == "--out")
      o.out = value();
    else if (a == "--cache")
      o.cache = value();
    else if (a == "--twemoji")
      o.twemoji = value();
    else if (a == "--contact")
      o.contact = value();
    else if (a == "--jobs")
      o.jobs = static_cast<unsigned>(std::stoul(value()));
    else if (a == "--force")
      o.force = true;
    else if (a == "--mix-report")
      o.mixReport = value();
    else
      usage();
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the second fallback to 2
  // threads.
  if (o.jobs == 0) {
    o.jobs = std::thread::hardware_concurrency();
    if (o.jobs == 0) o.jobs = 2;
  }
  return o;
}

using Stamps = std::map<std::string, std::string>;

// Adds the "id<tab>key" lines of a file to the map. A later line replaces an earlier one with the
// same id, a line without a tab is skipped, and a file that does not exist adds nothing, as on a
// first run.
void readStamps(const fs::path& p, Stamps& stamps) {
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    stamps[line.substr(0, tab)] = line.substr(tab + 1);
  }
}

int generate(const Options& o) {
  if (o.content.empty() || o.out.empty() || o.cache.empty() || o.twemoji.empty()) usage();
  auto start = std::chrono::steady_clock::now();
  fs::create_directories(o.out);
  fs::create_directories(o.cache);

  // One generator at a time per cache folder (two build trees may share the asset folder).
  fs::path lockPath = o.cache / "lock";
  // LOCK_EX waits until the other generator lets go. The system drops the lock when the descriptor
  // is closed or the process ends, which covers the early returns below. The lock file itself
  // stays in the cache.
  int lockFd = ::open(lockPath.c_str(), O_CREAT | O_RDWR, 0644);
  if (lockFd < 0 || ::flock(lockFd, LOCK_EX) != 0) {
    std::cerr << "assettool: cannot lock " << lockPath << "\n";
    return 1;
  }

  // Jobs keep references to this context and to objects inside its content, so it must outlive the
  // pool's run and its content must not be reloaded after the jobs are added.
  Context ctx;
  ctx.contentDir = o.content;
  ctx.outDir = o.out;
  ctx.cacheDir = o.cache;
  ctx.twemojiDir = o.twemoji;
  ctx.contactDir = o.contact;
  Jobs jobs;
  try {
    ctx.content = Content::load(o.content);
    setFontFiles(ctx.content.fontSource("fonts/VogueBold.ttf"), ctx.content.fontSource("fonts/MYRIADPRO-BOLD.ttf"));
    if (!fs::exists(o.twemoji))
      throw std::runtime_error("Twemoji drawings not found in " + o.twemoji.string() +
                               " (tools/assettool/vendor-twemoji fills it)");
    addPictureJobs(ctx, jobs);
    addArtJobs(ctx, jobs);
    addSoundSwitchJobs(ctx, jobs);
    addSpriteJobs(ctx, jobs);
    addAudioJobs(ctx, jobs);
    addDataJobs(ctx, jobs);
  } catch (const std::exception& e) {
    std::cerr << "assettool: " << e.what() << "\n";
    return 1;
  }

  // Two jobs must never write the same file.
  std::map<std::string, std::string> owner;
  // emplace keeps the first job's entry, so the message can name both writers. This runs before
  // any job is started, so a clash leaves the asset folder as it was.
  for (const auto& j : jobs) {
    for (const auto& out : j.outputs) {
      auto [it, fresh] = owner.emplace(out.string(), j.id);
      if (!fresh) {
        std::cerr << "assettool: " << out << " written by both " << it->second << " and " << j.id << "\n";
        return 1;
      }
    }
  }

  fs::path stampFile = o.cache / "stamps.txt";
  fs::path stampLog = o.cache / "stamps.log";
  Stamps stamps;
  readStamps(stampFile, stamps);
  // Read after the compacted file so that the log wins: it holds the keys of jobs finished by a
  // run that was cut off before it could compact.
  readStamps(stampLog, stamps);

  // Points into jobs, which must not grow or be reordered from here on.
  std::vector<const Job*> todo;
  for (const auto& j : jobs) {
    bool upToDate = !o.force;
    if (upToDate) {
      auto it = stamps.find(j.id);
      upToDate = it != stamps.end() && it->second == j.key;
    }
    if (upToDate) {
      // A matching key is not enough: one deleted output makes the job run again and write its
      // whole set.
      for (const auto& out : j.outputs) {
        if (!fs::exists(out)) {
          upToDate = false;
          break;
        }
      }
    }
    if (!upToDate) todo.push_back(&j);
  }
  // Puts heavier jobs at the front of the list, such as contact sheets (4) before jigsaws (3)
  // before pictures (2). Equal weights keep the order in which they were added.
  std::stable_sort(todo.begin(), todo.end(), [](const Job* a, const Job* b) { return a->weight > b->weight; });

  std::mutex logMutex;
  // Opened for appending, because the lines of an interrupted run are still needed until
  // stamps.txt has been rewritten.
  std::ofstream log(stampLog, std::ios::app);
  std::size_t done = 0;
  std::vector<std::function<void()>> tasks;
  for (const Job* j : todo) {
    tasks.push_back([j, &logMutex, &log, &done, &stamps, total = todo.size()]() {
      for (const auto& out : j->outputs) ensureParent(out);
      try {
        j->run();
      } catch (const std::exception& e) {
        // Puts the job's id in front of the message. The exception also skips the lines below, so
        // a failed job's new key is not recorded.
        throw std::runtime_error(j->id + ": " + e.what());
      }
      // Guards the log, the stamps, the counter and the progress line, which all tasks share. The
      // drawing itself runs outside the lock.
      std::lock_guard<std::mutex> lock(logMutex);
      log << j->id << '\t' << j->key << '\n';
      // Flushed per job, so that a run killed halfway keeps credit for what it finished.
      log.flush();
      stamps[j->id] = j->key;
      ++done;
      if (done % 100 == 0 || done == total)
        std::cout << "assettool: " << done << "/" << total << " jobs done\n" << std::flush;
    });
  }
  std::vector<std::string> errors;
  ThreadPool pool(o.jobs);
  std::size_t failed = pool.run(tasks, errors);
  log.close();

  // Keep only the stamps of jobs that still exist.
  std::string compact;
  for (const auto& j : jobs) {
    auto it = stamps.find(j.id);
    if (it != stamps.end()) compact += it->first + '\t' + it->second + '\n';
  }
  // The new stamp file must be in place before the log goes. If the run stops between the two
  // steps, both hold the same keys and nothing is lost.
  writeFileAtomic(stampFile, compact);
  fs::remove(stampLog);
  // With an error code remove_all does not throw, so a leftover temporary folder cannot fail a
  // finished run.
  std::error_code ec;
  fs::remove_all(o.cache / "tmp", ec);

  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // With 100 jobs, 12 of them to do and 1 failing, this reports 88 up to date, 11 generated and 1
  // failed.
  std::cout << "assettool: " << jobs.size() << " jobs, " << (jobs.size() - todo.size()) << " up to date, "
            << (todo.size() - failed) << " generated, " << failed << " failed in " << format("%.1f", secs) << " s on "
            << o.jobs << " threads\n";
  for (const auto& e : errors) std::cerr << "assettool: error: " << e << "\n";
  ::close(lockFd);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace at

int main(int argc, char** argv) {
  at::Options o = at::parse(argc, argv);
  try {
    if (o.command == "generate") return at::generate(o);
    if (o.command == "audit") {
      if (o.out.empty()) at::usage();
      return at::runAudit(o.out, o.jobs, o.mixReport);
    }
  } catch (const std::exception& e) {
    std::cerr << "assettool: " << e.what() << "\n";
    return 1;
  }
  // Reached for an unknown command; usage ends the process, so main needs no return here.
  at::usage();
}
