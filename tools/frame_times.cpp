// Frame times of the game in a real window, autoplay drawn on screen: each
// frame's whole work (the game's tick, drawing, presenting) as the wall clock
// sees it, unpaced, then its percentiles and its phases (the game's tick,
// building the draw list, issuing it, presenting) and the textures uploaded.
// The window is the one a player gets unless --size says otherwise.
// --out writes a line a frame: its milliseconds, those of its phases, the
// textures it uploaded and the share of the window it redrew. tools/frame_times.sh runs it under Xvfb; CASCADE_RENDERER=software|opengl
// picks the renderer to measure.
#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/game_manager.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/driver.hpp"
#include "platform/backends/sdl/sdl_backend.hpp"
#include "platform/core/log.hpp"
#include "platform/render/text.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds in steps of 10 us up to 200 ms, beyond that each kept: a run of
// any length keeps its figures in a fixed size, so the memory the tool reports
// is the game's and not the tool's own record.
class Times {
 public:
  void Add(double ms) {
    ++count_;
    sum_ += ms;
    max_ = std::max(max_, ms);
    const auto step = static_cast<std::size_t>(std::max(0.0, ms) * 100);
    if (step < steps_.size()) ++steps_[step];
    else slow_.push_back(ms);
  }
  std::size_t count() const { return count_; }
  double Mean() const { return count_ ? sum_ / static_cast<double>(count_) : 0; }
  double Max() const { return max_; }
  // The nearest-rank percentile, to the step.
  double Percentile(double p) const {
    if (!count_) return 0;
    const auto rank = static_cast<std::size_t>(p / 100 * static_cast<double>(count_ - 1) + 0.5);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < steps_.size(); ++i)
      if ((seen += steps_[i]) > rank) return static_cast<double>(i) / 100;
    std::vector<double> slow = slow_;
    std::sort(slow.begin(), slow.end());
    return slow[std::min(rank - seen, slow.size() - 1)];
  }

 private:
  std::vector<std::uint32_t> steps_ = std::vector<std::uint32_t>(20000);
  std::vector<double> slow_;
  std::size_t count_ = 0;
  double sum_ = 0, max_ = 0;
};

// The driver's frames, drawn in the window and timed from one present to the next.
class TimedWindow : public eng::Backend {
 public:
  explicit TimedWindow(eng::sdl::SdlBackend& window) : window_(window) {}
  bool PollEvents(eng::Engine&) override { return true; }
  float NextFrameTime(eng::Engine&) override { return 1.0f / 120; }
  void Draw(eng::Engine& e) override {
    window_.PollEvents(e);
    window_.Draw(e);
    const Clock::time_point now = Clock::now();
    if (recording) {
      const eng::sdl::Renderer::FrameCost& c = window_.renderer()->lastCost();
      const double total = std::chrono::duration<double, std::milli>(now - last_).count();
      const double present = window_.lastPresentMs();
      const double phase[4] = {total - c.buildMs - c.drawMs - present, c.buildMs, c.drawMs, present};
      times.Add(total);
      for (int p = 0; p < 4; ++p) phases[p].Add(phase[p]);
      uploads += c.uploads;
      uploadBytes += c.uploadBytes;
      redrawn += c.redrawn;
      draws += static_cast<std::uint64_t>(c.draws);
      if (out)
        *out << total << ' ' << phase[0] << ' ' << phase[1] << ' ' << phase[2] << ' ' << phase[3] << ' ' << c.uploads
             << ' ' << c.redrawn << "\n";
    }
    last_ = now;
  }
  void Start() {
    recording = true;
    last_ = Clock::now();
  }
  bool recording = false;
  std::ofstream* out = nullptr;  // a line a frame, when asked for
  Times times;
  // The game's tick (and events), building the draw list, issuing its
  // draws, presenting: where a frame's time goes.
  Times phases[4];
  long long uploads = 0;
  std::size_t uploadBytes = 0;
  double redrawn = 0;  // summed share of the window drawn again
  std::uint64_t draws = 0;  // draw calls

 private:
  eng::sdl::SdlBackend& window_;
  Clock::time_point last_;
};

long RssKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// One line of where memory sits: the process, the heap, and our caches.
void PrintMemory(double at, const eng::sdl::Renderer& r) {
  const struct mallinfo2 m = mallinfo2();
  std::printf("%7.1f s  RSS %6.1f MB  heap used %6.1f MB free %6.1f MB mmap %6.1f MB  textures %zu (%5.1f MB, faces %4.1f MB)  text %4.1f MB (%d rasterised)\n",
              at, static_cast<double>(RssKb()) / 1024, static_cast<double>(m.uordblks) / 1048576,
              static_cast<double>(m.fordblks) / 1048576, static_cast<double>(m.hblkhd) / 1048576, r.textureCount(),
              static_cast<double>(r.cachedBytes()) / 1048576, static_cast<double>(r.faceBytes()) / 1048576,
              static_cast<double>(eng::FontCache::Instance().cachedBytes()) / 1048576,
              eng::FontCache::Instance().rasterised());
  std::fflush(stdout);
}

// Where the resident pages lie, by mapping: the main heap, the other glibc
// arenas and the driver's anonymous maps, and each shared library.
void PrintMappings() {
  std::ifstream f("/proc/self/smaps");
  std::map<std::string, long> kb;  // mapping name -> resident kB
  std::string line, name;
  long anonLarge = 0;  // anonymous maps of 1 MB or more resident: arenas, the driver's buffers
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string range, perms, offset, dev, inode, path;
    in >> range;
    if (range.empty() || range.back() == ':') {  // a field of the mapping above
      if (range == "Rss:") {
        long k = 0;
        in >> k;
        kb[name] += k;
        if (name == "[anon]" && k >= 1024) anonLarge += k;
      }
      continue;
    }
    in >> perms >> offset >> dev >> inode >> path;
    name = !path.empty() ? path.substr(path.rfind('/') + 1) : perms.find('x') != std::string::npos ? "[anon x]" : "[anon]";
  }
  std::vector<std::pair<long, std::string>> top;
  for (auto& [n, k] : kb) top.emplace_back(k, n);
  std::sort(top.rbegin(), top.rend());
  std::printf("          maps:");
  for (std::size_t i = 0; i < top.size() && i < 8; ++i)
    std::printf("  %s %.1f", top[i].second.c_str(), static_cast<double>(top[i].first) / 1024);
  std::printf("  (anon maps >= 1 MB: %.1f)\n", static_cast<double>(anonLarge) / 1024);
  // Each arena's size from the system and its free bytes.
  char* buf = nullptr;
  std::size_t len = 0;
  if (FILE* m = open_memstream(&buf, &len)) {
    malloc_info(0, m);
    std::fclose(m);
    std::string xml(buf, len);
    std::free(buf);
    std::printf("          arenas (MB system/free):");
    std::size_t at = 0;
    while ((at = xml.find("<heap nr=", at)) != std::string::npos) {
      const std::size_t end = xml.find("</heap>", at);
      auto sizeOf = [&](const char* tag) {
        const std::size_t t = xml.find(tag, at);
        if (t == std::string::npos || t > end) return 0.0;
        return std::atof(xml.c_str() + xml.find("size=\"", t) + 6) / 1048576;
      };
      std::printf("  %.1f/%.1f", sizeOf("<system type=\"current\""),
                  sizeOf("<total type=\"fast\"") + sizeOf("<total type=\"rest\""));
      at = end;
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  double rssEvery = 0;  // seconds between memory lines; 0: none
  double cacheMb = 0;   // the renderer's texture budget; 0: its own
  bool fullRedraw = false;  // every frame drawn whole, to weigh the partial redraw
  bool maps = false;        // each memory line followed by where the pages lie
  int w = 0, h = 0;  // the window a player gets
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--seconds" && more) seconds = std::atof(argv[++i]);
    else if (a == "--size" && more) std::sscanf(argv[++i], "%dx%d", &w, &h);
    else if (a == "--out" && more) out = argv[++i];
    else if (a == "--rss" && more) rssEvery = std::atof(argv[++i]);
    else if (a == "--cache-mb" && more) cacheMb = std::atof(argv[++i]);
    else if (a == "--full-redraw") fullRedraw = true;
    else if (a == "--maps") maps = true;
    else {
      std::fprintf(stderr, "usage: cascade_frame_times [--seconds N] [--size WxH] [--out FILE] [--rss SECONDS] [--cache-mb N] [--full-redraw] [--maps]\n");
      return 2;
    }
  }
  if (seconds <= 0 || w < 0 || h < 0 || (w == 0) != (h == 0)) {
    std::fprintf(stderr, "cascade_frame_times: bad --seconds or --size\n");
    return 2;
  }
  std::string reason;
  if (!eng::sdl::SdlBackend::DisplayAvailable(&reason)) {
    std::fprintf(stderr, "cascade_frame_times: %s (run it through tools/frame_times.sh)\n", reason.c_str());
    return 1;
  }
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("cascade-frames-" + std::to_string(getpid()));
  int rc = 0;
  {
    eng::sdl::SdlBackend window;
    eng::sdl::SdlBackend::Options o;
    o.width = w;
    o.height = h;
    o.vsync = false;  // the work of a frame, not the display's pace
    if (!window.Open(o)) return 1;
    if (cacheMb > 0) window.renderer()->SetCacheBytes(static_cast<std::size_t>(cacheMb * 1048576));
    if (fullRedraw) window.renderer()->SetPartialRedraw(false);
    eng::Log::SetConsole(false);
    cascade::Driver driver(data.string(), 1);
    auto policy = cascade::AutoplayPolicyNamed("simple");
    TimedWindow timed(window);
    driver.engine().SetBackend(&timed);
    SDL_GetRendererOutputSize(window.renderer()->target(), &w, &h);
    driver.SetScreenSize(w, h);
    if (!driver.Start()) {
      std::fprintf(stderr, "cascade_frame_times: the game did not start\n");
      return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer()->target(), &info);
    std::ofstream outFile;
    if (!out.empty()) {
      outFile.open(out);
      timed.out = &outFile;
    }
    timed.Start();
    const int rasterisedBefore = eng::FontCache::Instance().rasterised();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int moves = 0, games = 1;
    const Clock::time_point begin = Clock::now();
    Clock::time_point nextRss = begin;
    while (Clock::now() < end) {
      if (rssEvery > 0 && Clock::now() >= nextRss) {
        PrintMemory(std::chrono::duration<double>(Clock::now() - begin).count(), *window.renderer());
        if (maps) PrintMappings();
        nextRss += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(rssEvery));
      }
      cascade::GameManager* gm = driver.game();
      if (!gm || gm->IsDeadEnd) {
        if (gm) gm->EndGame();
        driver.Seconds(1);
        if (!driver.Start()) break;
        ++games;
        continue;
      }
      if (driver.PopupOnScreen()) {
        driver.ClosePopup();
        driver.Settle(2);
        continue;
      }
      const int target = policy->Choose(cascade::ViewOf(*gm));
      if (target == -2) {
        driver.Frames(1);
        continue;
      }
      driver.Drag(target);
      driver.Settle(5);
      ++moves;
    }
    if (rssEvery > 0) PrintMemory(std::chrono::duration<double>(Clock::now() - begin).count(), *window.renderer());
    if (rssEvery > 0 && maps) PrintMappings();
    const Times& t = timed.times;
    std::printf("renderer %s, %dx%d, %zu frames, %d moves, %d games\n", info.name, w, h, t.count(), moves, games);
    std::printf("frame ms: mean %.2f  p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", t.Mean(), t.Percentile(50),
                t.Percentile(90), t.Percentile(99), t.Max());
    const char* names[4] = {"tick", "build", "draw", "present"};
    std::printf("phases ms (mean / p99):");
    for (int p = 0; p < 4; ++p) std::printf("  %s %.2f / %.2f", names[p], timed.phases[p].Mean(), timed.phases[p].Percentile(99));
    const double frames = t.count() ? static_cast<double>(t.count()) : 1;
    std::printf("\nuploads: %.2f textures, %.1f KB a frame; redrawn %.0f %% of the window a frame; %.0f draw calls a frame\n",
                static_cast<double>(timed.uploads) / frames, static_cast<double>(timed.uploadBytes) / 1024 / frames,
                100 * timed.redrawn / frames, static_cast<double>(timed.draws) / frames);
    // Per second of the game's clock: the window runs unpaced here.
    const double gameSeconds = frames / 120;
    std::printf("text rasterised: %.1f a game second (%d in all)\n",
                (eng::FontCache::Instance().rasterised() - rasterisedBefore) / gameSeconds,
                eng::FontCache::Instance().rasterised() - rasterisedBefore);
    rc = t.count() ? 0 : 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(data, ec);
  return rc;
}
