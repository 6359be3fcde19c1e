// A generation job writes one or more files of the pack from inputs summarised by its key.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "content.h"
#include "util.h"

namespace at {

struct Context {
  fs::path contentDir;
  fs::path outDir;      // the asset folder ("2x")
  fs::path cacheDir;    // stamps and temporary files
  fs::path twemojiDir;  // unpacked Twemoji SVG package
  fs::path contactDir;  // contact sheets; empty for none
  Content content;

  fs::path out(const std::string& rel) const { return outDir / rel; }
  fs::path tmp(const std::string& name) const;
};

struct Job {
  std::string id;                 // unique, stable
  std::vector<fs::path> outputs;  // absolute paths
  std::string key;                // hash of everything the outputs depend on
  std::function<void()> run;
  double weight = 1.0;  // rough cost, so that long jobs start first
};

using Jobs = std::vector<Job>;

// Each part of the pack adds its jobs.
void addPictureJobs(const Context& ctx, Jobs& jobs);
void addArtJobs(const Context& ctx, Jobs& jobs);
void addSpriteJobs(const Context& ctx, Jobs& jobs);
void addAudioJobs(const Context& ctx, Jobs& jobs);
void addDataJobs(const Context& ctx, Jobs& jobs);
void addSoundSwitchJobs(const Context& ctx, Jobs& jobs);

// SVG text of a picture source ("twemoji:CODE ...", "svg:FILE"); `hash` receives its inputs.
std::string pictureSvg(const Context& ctx, const std::string& source, Hasher* hash, bool* flip);

// Picture of an object drawn into the box (x, y, size, size) of `cr`.
void drawObject(const Context& ctx, cairo_t* cr, const Object& o, double x, double y, double size);

}  // namespace at
