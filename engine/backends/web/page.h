#pragma once

// The page around the game, as the frame loop sees it (implemented in the page script).
namespace kw::web::page {

// True while files the game may ask for next are still being fetched.
bool filesPending();
// Shows or hides the page's "loading" indicator over the game.
void showWaiting(bool shown);
// Writes the data folder to the browser's storage; the page counts finished syncs.
void syncStorage();
// The first frame is on the canvas (start-up measurements).
void firstFrameShown();
// The game has ended: the page shows its goodbye screen.
void gameEnded();

}  // namespace kw::web::page
