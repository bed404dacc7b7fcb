#include "engine/content/Files.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_rwops.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace engine {

Result<std::string> ReadWholeFile(const std::string& path) {
  // The C library's reason where there is one: SDL's own text only repeats the path.
  const auto why = [](int error) { return std::string(error ? std::strerror(error) : SDL_GetError()); };
  errno = 0;
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return Fail(why(errno));
  // Read in chunks, not by the size: a stream may not know its size (-1), and a folder opened as a
  // file claims an absurd one. A read that fails looks like the end of the file, so the count is
  // checked against the size afterwards.
  const Sint64 size = SDL_RWsize(rw);
  std::string bytes;
  char chunk[16384];
  errno = 0;
  for (size_t n; (n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;) bytes.append(chunk, n);
  const int readError = errno;
  SDL_RWclose(rw);
  if (size >= 0 && static_cast<Sint64>(bytes.size()) < size)
    return Fail(readError ? why(readError) : fmt::format("read {} of its {} bytes", bytes.size(), size));
  return bytes;
}

}  // namespace engine
