#include "audit.h"

#include <ft2build.h>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include FT_FREETYPE_H
#include <jpeglib.h>
#include <png.h>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>

#include "kw/picture_limits.h"
#include "mix_check.h"
#include "mp3_decode.h"

namespace at {

namespace {

constexpr std::uintmax_t kMaxPackBytes = 60ULL * 1024 * 1024;

void checkPng(const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("PNG does not decode");
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  if (!kw::pictureSizeAllowed(w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    throw std::runtime_error("the game would refuse this picture: " + kw::pictureTooLargeReason(w, h));
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_read_update_info(png, info);
  std::vector<unsigned char> row(png_get_rowbytes(png, info));
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  if (w == 0 || h == 0) throw std::runtime_error("empty PNG");
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void checkJpeg(const fs::path& p) {
  std::string data = readFile(p);
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw std::runtime_error("JPEG does not decode");
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!kw::pictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    const std::string why = kw::pictureTooLargeReason(cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    throw std::runtime_error("the game would refuse this picture: " + why);
  }
  jpeg_start_decompress(&cinfo);
  std::vector<unsigned char> row(static_cast<std::size_t>(cinfo.output_width) *
                                 static_cast<std::size_t>(cinfo.output_components));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rp = row.data();
    jpeg_read_scanlines(&cinfo, &rp, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

// Length of the MPEG audio frame whose header starts at b, or 0 when it is not a valid header.
std::size_t mp3FrameLength(const unsigned char* b) {
  if (b[0] != 0xff || (b[1] & 0xe0) != 0xe0) return 0;
  int version = (b[1] >> 3) & 3;  // 3 = MPEG 1, 2 = MPEG 2, 0 = MPEG 2.5
  int layer = (b[1] >> 1) & 3;    // 1 = layer III
  int bitrateIndex = (b[2] >> 4) & 15;
  int rateIndex = (b[2] >> 2) & 3;
  int padding = (b[2] >> 1) & 1;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static const int kBitrates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static const int kBitrates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRates[3] = {44100, 48000, 32000};
  int rate = kRates[rateIndex];
  if (version == 2) rate /= 2;
  if (version == 0) rate /= 4;
  int kbps = version == 3 ? kBitrates1[bitrateIndex] : kBitrates2[bitrateIndex];
  int samples = version == 3 ? 1152 : 576;
  return static_cast<std::size_t>(samples / 8 * kbps * 1000 / rate + padding);
}

void checkMp3(const fs::path& p) {
  std::string data = readFile(p);
  std::size_t pos = 0;
  if (data.size() >= 10 && data.compare(0, 3, "ID3") == 0) {
    auto b = reinterpret_cast<const unsigned char*>(data.data());
    pos = 10 + ((static_cast<std::size_t>(b[6] & 0x7f) << 21) | (static_cast<std::size_t>(b[7] & 0x7f) << 14) |
                (static_cast<std::size_t>(b[8] & 0x7f) << 7) | static_cast<std::size_t>(b[9] & 0x7f));
  }
  auto at = [&](std::size_t i) { return reinterpret_cast<const unsigned char*>(data.data()) + i; };
  if (pos + 4 > data.size()) throw std::runtime_error("no MP3 frame");
  std::size_t len = mp3FrameLength(at(pos));
  if (len == 0) throw std::runtime_error("no valid MP3 frame header at the start");
  // The frame after it must be valid as well, and the file must hold a few frames of sound.
  if (pos + len + 4 > data.size() || mp3FrameLength(at(pos + len)) == 0)
    throw std::runtime_error("MP3 frames do not follow one another");
  if (data.size() < pos + 4 * len) throw std::runtime_error("MP3 shorter than four frames");
}

void checkTtf(const fs::path& p) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw std::runtime_error("FreeType init failed");
  FT_Face face = nullptr;
  FT_Error err = FT_New_Face(lib, p.c_str(), 0, &face);
  bool ok = err == 0 && face->num_glyphs > 0 && FT_Get_Char_Index(face, 'A') != 0 && FT_Get_Char_Index(face, '?') != 0;
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (!ok) throw std::runtime_error("font does not open or lacks letters");
}

pugi::xml_node plistRoot(const pugi::xml_document& doc) {
  pugi::xml_node root = doc.child("plist").child("dict");
  if (!root) throw std::runtime_error("not a property list with a dictionary");
  return root;
}

pugi::xml_node dictValue(pugi::xml_node dict, const char* key) {
  for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
    if (std::strcmp(k.child_value(), key) == 0) return k.next_sibling();
  }
  return {};
}

void checkPlist(const fs::path& p) {
  pugi::xml_document doc;
  auto res = doc.load_file(p.c_str());
  if (!res) throw std::runtime_error(std::string("plist does not parse: ") + res.description());
  pugi::xml_node root = plistRoot(doc);
  std::string name = p.filename().string();
  if (name == "category.plist") {
    for (int c = 1; c <= 16; ++c) {
      pugi::xml_node arr = dictValue(root, std::to_string(c).c_str());
      if (!arr || std::strcmp(arr.name(), "array") != 0)
        throw std::runtime_error(format("no array for category %d", c));
      int n = 0;
      for (pugi::xml_node s = arr.child("string"); s; s = s.next_sibling("string")) {
        if (std::strlen(s.child_value()) == 0) throw std::runtime_error(format("empty name in category %d", c));
        ++n;
      }
      if (n < (c == 16 ? 10 : 20)) throw std::runtime_error(format("category %d lists only %d names", c, n));
    }
    return;
  }
  pugi::xml_node frames = dictValue(root, "frames");
  pugi::xml_node meta = dictValue(root, "metadata");
  if (!frames || !meta) throw std::runtime_error("sprite sheet without frames or metadata");
  pugi::xml_node tex = dictValue(meta, "textureFileName");
  if (!tex || !fs::exists(p.parent_path() / tex.child_value()))
    throw std::runtime_error("sprite sheet texture missing");
  for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
    pugi::xml_node f = k.next_sibling();
    if (!dictValue(f, "frame") || !dictValue(f, "sourceSize") || !dictValue(f, "rotated"))
      throw std::runtime_error(std::string("frame without rectangle: ") + k.child_value());
  }
}

// Frame names the game looks up in the sheets it loads together.
struct SheetFrames {
  std::vector<const char*> sheets;
  const char* prefix;  // frame i is prefix + i + ".png"
  int count;
};

void checkFrames(const fs::path& dir, const SheetFrames& sf, std::vector<std::string>& problems) {
  std::set<std::string> names;
  for (const char* sheet : sf.sheets) {
    pugi::xml_document doc;
    if (!doc.load_file((dir / "common" / (std::string(sheet) + ".plist")).c_str())) return;  // reported already
    pugi::xml_node frames = dictValue(doc.child("plist").child("dict"), "frames");
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) names.insert(k.child_value());
  }
  for (int i = 1; i <= sf.count; ++i) {
    std::string n = sf.prefix + std::to_string(i) + ".png";
    if (names.count(n) == 0)
      problems.push_back(format("common/%s.plist: frame \"%s\" missing", sf.sheets[0], n.c_str()));
  }
}

void writeMixReport(const fs::path& file, const std::map<std::string, LoudnessFigures>& sounds) {
  std::ofstream out(file);
  out << "#file\tintegrated LUFS\tmomentary max LUFS\tpeak dBFS\tquiet before ms\tquiet after ms\tseconds\n";
  for (const auto& [rel, f] : sounds)
    out << format("%s\t%.2f\t%.2f\t%.2f\t%.0f\t%.0f\t%.3f\n", rel.c_str(), f.integrated, f.momentaryMax,
                  20 * std::log10(std::max(f.peak, 1e-9)), f.leadingQuiet * 1000, f.trailingQuiet * 1000, f.seconds);
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

int runAudit(const fs::path& assetDir, unsigned threads, const fs::path& mixReport) {
  auto paths = expectedPaths();
  std::vector<std::string> problems;
  std::map<std::string, LoudnessFigures> sounds;
  std::mutex m;
  std::atomic<std::uintmax_t> bytes{0};
  std::vector<std::function<void()>> tasks;
  for (const auto& rel : paths) {
    tasks.push_back([&, rel]() {
      fs::path p = assetDir / rel;
      try {
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) throw std::runtime_error("missing");
        auto size = fs::file_size(p);
        if (size == 0) throw std::runtime_error("empty");
        bytes.fetch_add(size);
        std::string ext = p.extension().string();
        if (ext == ".png")
          checkPng(p);
        else if (ext == ".jpg")
          checkJpeg(p);
        else if (ext == ".mp3") {
          checkMp3(p);
          DecodedSound d = decodeMp3(p);
          LoudnessFigures f = measureLoudness(d.samples, d.rate);
          std::lock_guard<std::mutex> lock(m);
          sounds[rel] = f;
        } else if (ext == ".ttf")
          checkTtf(p);
        else if (ext == ".plist")
          checkPlist(p);
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> lock(m);
        problems.push_back("\"" + rel + "\": " + e.what());
      }
    });
  }
  std::vector<std::string> errors;
  ThreadPool(threads).run(tasks, errors);
  for (const auto& e : errors) problems.push_back(e);

  checkFrames(assetDir, {{"lulu"}, "lulu_", 21}, problems);
  checkFrames(assetDir, {{"6_remy1", "6_remy2"}, "6_remy_", 8}, problems);
  checkFrames(assetDir, {{"pepper"}, "pepper_", 15}, problems);
  checkFrames(assetDir, {{"blast_02"}, "02_", 24}, problems);
  checkFrames(assetDir, {{"blast_03"}, "03_", 24}, problems);
  checkFrames(assetDir, {{"blast_04"}, "04_", 24}, problems);

  MixSummary mix;
  for (auto& pr : checkMix(sounds, &mix)) problems.push_back(std::move(pr));
  if (!mixReport.empty()) writeMixReport(mixReport, sounds);

  // Size of the whole asset folder.
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(assetDir, ec); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  if (total > kMaxPackBytes)
    problems.push_back(format("the pack is %.1f MB, more than the %.0f MB allowed",
                              static_cast<double>(total) / 1048576.0, static_cast<double>(kMaxPackBytes) / 1048576.0));

  std::sort(problems.begin(), problems.end());
  std::cout << "mix: " << describe(mix) << "\n";
  if (!problems.empty()) {
    std::cerr << "content audit FAILED: " << problems.size() << " problem(s) in " << assetDir << "\n";
    for (const auto& pr : problems) std::cerr << "  " << pr << "\n";
    return 1;
  }
  std::cout << "content audit passed: " << paths.size() << " files checked, pack "
            << format("%.1f", static_cast<double>(total) / 1048576.0) << " MB\n";
  return 0;
}

}  // namespace at
