/*
 * Copies images between PNG files and SDL surfaces, leaving the conversion of pixel layouts to
 * libpng on reading and to SDL on writing. Failure shows in the return value, and the reason goes
 * to error if the caller passed one.
 */
#include "platform/backends/sdl/png_file.hpp"

#include <png.h>

namespace eng::sdl {

namespace {
void Say(std::string* error, const std::string& why) {
  if (error) *error = why;
}
}  // namespace

SDL_Surface* LoadPng(const std::string& path, std::string* error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    Say(error, image.message);
    return nullptr;
  }
  // Set after the header is read, which fills in the file's own format; overwriting it makes
  // libpng convert to RGBA.
  image.format = PNG_FORMAT_RGBA;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height), 32,
                                                  SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    Say(error, SDL_GetError());
    // Only a read left unfinished needs this: png_image_finish_read releases the state itself.
    png_image_free(&image);
    return nullptr;
  }
  // The stride counts components, one byte each here.
  if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
    Say(error, image.message);
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SavePng(SDL_Surface* surface, const std::string& path, bool alpha, std::string* error) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(surface, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24, 0);
  if (!s) {
    Say(error, SDL_GetError());
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s->w);
  image.height = static_cast<png_uint_32>(s->h);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The pitch matters for RGB, whose rows SDL pads to four bytes: 3 pixels fill 9 bytes of a
  // 12-byte row.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, s->pixels, s->pitch, nullptr);
  if (!ok) Say(error, image.message);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace eng::sdl
