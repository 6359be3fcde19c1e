#include "page.h"

#include <emscripten.h>

// Each hook is optional on the page's side: a page without it (a test harness) loses nothing.
// clang-format off
EM_JS(int, kw_page_files_pending, (double x, double y), {
  return Module.kinderwinkPage && Module.kinderwinkPage.filesPending(x, y) ? 1 : 0;
});
EM_JS(void, kw_page_show_waiting, (int shown), {
  if (Module.kinderwinkPage) Module.kinderwinkPage.showWaiting(!!shown);
});
EM_JS(void, kw_page_sync_storage, (), {
  if (Module.kinderwinkPage) Module.kinderwinkPage.syncStorage();
});
EM_JS(void, kw_page_game_ended, (), {
  if (Module.kinderwinkPage) Module.kinderwinkPage.gameEnded();
});
EM_JS(void, kw_page_first_frame, (), {
  if (Module.kinderwinkPage && Module.kinderwinkPage.firstFrameShown) Module.kinderwinkPage.firstFrameShown();
});
// clang-format on

namespace kw::web::page {

bool filesPending(double x, double y) { return kw_page_files_pending(x, y) != 0; }
void showWaiting(bool shown) { kw_page_show_waiting(shown ? 1 : 0); }
void syncStorage() { kw_page_sync_storage(); }
void gameEnded() { kw_page_game_ended(); }
void firstFrameShown() { kw_page_first_frame(); }

}  // namespace kw::web::page
