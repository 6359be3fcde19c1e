#pragma once

// The page around the game, as the frame loop sees it (implemented in the page script).
namespace kw::web::page {

// True while files that input at this point of the page (CSS pixels from the top left; negative
// for input with no point, a key) may lead the game to are still being fetched. The page may
// fetch those first.
bool filesPending(double x, double y);
// Shows or hides the page's "loading" indicator over the game.
void showWaiting(bool shown);
// Writes the data folder to the browser's storage; the page counts finished syncs.
void syncStorage();
// The first frame is on the canvas (start-up measurements).
void firstFrameShown();
// The game has ended: the page shows its goodbye screen.
void gameEnded();

}  // namespace kw::web::page
