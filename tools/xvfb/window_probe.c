/* window_probe: a small X11 client for the desktop tests.
 *
 *   window_probe wait TITLE SECONDS   waits until a top-level window with that
 *                                     title is mapped; prints its client size
 *                                     as "WIDTHxHEIGHT" and exits 0, or exits 1
 *   window_probe close TITLE          asks that window to close, as a window
 *                                     manager would (WM_DELETE_WINDOW)
 */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int title_matches(Display* display, Window window, const char* title) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int match = 0;
  if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &value) == Success &&
      value != NULL) {
    match = strcmp((const char*)value, title) == 0;
    XFree(value);
    if (match) return 1;
  }
  char* name = NULL;
  if (XFetchName(display, window, &name) && name != NULL) {
    match = strcmp(name, title) == 0;
    XFree(name);
  }
  return match;
}

/* Depth-first search below `window` for a mapped window with the title. */
static Window find_window(Display* display, Window window, const char* title) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      title_matches(display, window, title))
    return window;
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static void sleep_briefly(void) {
  struct timespec pause = {0, 100 * 1000 * 1000};
  nanosleep(&pause, NULL);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_probe wait TITLE SECONDS | close TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "window_probe: no display\n");
    return 1;
  }
  const char* title = argv[2];
  Window root = DefaultRootWindow(display);
  if (strcmp(argv[1], "wait") == 0) {
    int tenths = argc > 3 ? atoi(argv[3]) * 10 : 100;
    for (int i = 0; i < tenths; ++i) {
      Window window = find_window(display, root, title);
      if (window) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        printf("%dx%d\n", attributes.width, attributes.height);
        XCloseDisplay(display);
        return 0;
      }
      sleep_briefly();
    }
    XCloseDisplay(display);
    return 1;
  }
  if (strcmp(argv[1], "close") == 0) {
    Window window = find_window(display, root, title);
    if (!window) {
      XCloseDisplay(display);
      return 1;
    }
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
  }
  fprintf(stderr, "window_probe: unknown command %s\n", argv[1]);
  return 2;
}
