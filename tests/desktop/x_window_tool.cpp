// A small X client for the desktop tests, for what xdotool cannot do:
//   x_window_tool close NAME       asks the top-level window titled NAME to close, as a window
//                                  manager's close button does (WM_DELETE_WINDOW); 1 when none
//   x_window_tool keyboard-taken   0 when another client holds the keyboard grab, 1 when free
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

Window findByName(Display* display, const std::string& name) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) && title) {
      if (name == title) found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

int close(Display* display, const std::string& name) {
  const Window window = findByName(display, name);
  if (!window) {
    std::fprintf(stderr, "no window titled %s\n", name.c_str());
    return 1;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &e);
  XSync(display, False);
  return 0;
}

int keyboardTaken(Display* display) {
  const int result =
      XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (result == GrabSuccess) {
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    std::puts("free");
    return 1;
  }
  std::puts(result == AlreadyGrabbed ? "taken" : "not grabbable");
  return result == AlreadyGrabbed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("cannot open the display\n", stderr);
    return 2;
  }
  int status = 2;
  if (argc == 3 && std::strcmp(argv[1], "close") == 0)
    status = close(display, argv[2]);
  else if (argc == 2 && std::strcmp(argv[1], "keyboard-taken") == 0)
    status = keyboardTaken(display);
  else
    std::fputs("usage: x_window_tool close NAME | keyboard-taken\n", stderr);
  XCloseDisplay(display);
  return status;
}
