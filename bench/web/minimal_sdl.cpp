// The smallest SDL page built the way the game is (same libraries, same link settings): a
// window, SDL's renderer on WebGL, one picture drawn each animation frame. What the game's time
// to its first frame is held against.
#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

namespace {
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr;
bool shown = false;

void frame() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  SDL_SetRenderDrawColor(renderer, 74, 168, 232, 255);
  SDL_RenderClear(renderer);
  if (picture) SDL_RenderCopy(renderer, picture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  if (!shown) EM_ASM({ window.firstFrame = performance.now(); });
  shown = true;
}
}  // namespace

int main() {
  SDL_Init(SDL_INIT_VIDEO);
  SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, 0);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (SDL_Surface* s = IMG_Load("/picture.png")) {
    picture = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
  }
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
