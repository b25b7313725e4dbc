// The floor the game's start-up is measured against: a bare SDL program that
// opens a window like the game's, draws once and quits, printing the same
// "first frame <epoch microseconds>" line. With --headless it opens nothing
// and prints at once: the cost of starting a process linked as the game is.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
void Report() {
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::fprintf(stderr, "first frame %lld\n", static_cast<long long>(us.count()));
  std::fflush(stderr);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) {
    Report();
    return 0;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "min_first_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (w && !r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) {
    std::fprintf(stderr, "min_first_frame: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetRenderDrawColor(r, 30, 60, 90, 255);
  SDL_RenderClear(r);
  SDL_RenderPresent(r);
  Report();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
