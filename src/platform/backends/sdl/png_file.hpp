#pragma once
// PNG files, through libpng's simplified API: the screenshots the game writes
// and the window icons it reads, the only images the desktop touches (the
// sprites are drawn, not loaded).
#include <SDL.h>

#include <string>

namespace eng::sdl {

// An RGBA32 surface of the file (the caller frees it); null when it cannot be
// read, with the reason in *error.
SDL_Surface* LoadPng(const std::string& path, std::string* error = nullptr);
// The surface as an 8-bit RGBA or, with alpha off, RGB PNG; false with the
// reason in *error.
bool SavePng(SDL_Surface* surface, const std::string& path, bool alpha, std::string* error = nullptr);

}  // namespace eng::sdl
