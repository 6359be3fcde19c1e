#pragma once

#include <string>
#include <vector>

namespace kinderwink {

// The pictures the next screens will ask for, most urgent first, so the engine can decode them
// in the background while the child still looks at the current one (TextureCache::prefetch).
// Only names: nothing is drawn from the random source and nothing is logged.

// The main menu with its parent lock and every showcase picture it may draw.
std::vector<std::string> mainMenuPictures();
// The strip: its background, its back button and its sixteen category buttons.
std::vector<std::string> stripPictures();
// A category's controller and its first game: any kind but the question game, which comes only
// after one. `objects` are the object numbers set aside for the playthrough (their pictures and
// jigsaw pieces come along), empty while none are.
std::vector<std::string> categoryPictures(int category, const std::vector<int>& objects);
// The question game about `object`: its options and whichever character it dances with.
std::vector<std::string> questionGamePictures(int category, int object);

}  // namespace kinderwink
