/* window_probe: a small X11 client for the desktop tests. Every wait polls
 * the window tree and ends at its time limit.
 *
 *   window_probe wait TITLE SECONDS    waits until a top-level window with that
 *                                      title is mapped; prints its client size
 *                                      as "WIDTHxHEIGHT" and exits 0, or exits 1
 *   window_probe where TITLE SECONDS [NOT_ID]
 *                                      the same, but prints "ID X Y WIDTH HEIGHT"
 *                                      (client area in screen coordinates); with
 *                                      NOT_ID, a window other than that one
 *   window_probe wait-gone TITLE SECONDS
 *                                      waits until no window with that title is
 *                                      mapped
 *   window_probe wait-popup SECONDS    waits for a mapped pop-up menu window;
 *                                      prints "ID X Y WIDTH HEIGHT"
 *   window_probe wait-wm SECONDS       waits until a window manager runs
 *   window_probe focus TITLE           gives that window the keyboard focus
 *   window_probe close TITLE           asks that window to close, as a window
 *                                      manager would (WM_DELETE_WINDOW)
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

/* A pop-up menu: a window that the window manager leaves alone (override
 * redirect) and that belongs to another window (transient for it). */
static int is_popup_menu(Display* display, Window window, const XWindowAttributes* attributes) {
  Window owner = 0;
  return attributes->override_redirect && XGetTransientForHint(display, window, &owner) && owner;
}

/* Depth-first search below `window` for a mapped window that has the title
 * (or, with a null title, is a pop-up menu) and is not `excluded`. */
static Window find_window(Display* display, Window window, const char* title, Window excluded) {
  XWindowAttributes attributes;
  if (window != excluded && XGetWindowAttributes(display, window, &attributes) &&
      attributes.map_state == IsViewable &&
      (title ? title_matches(display, window, title) : is_popup_menu(display, window, &attributes)))
    return window;
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i)
      found = find_window(display, children[i], title, excluded);
    if (children) XFree(children);
  }
  return found;
}

static void sleep_briefly(void) {
  struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, NULL);
}

static Window wait_for(Display* display, const char* title, const char* seconds, Window excluded) {
  int steps = (seconds ? atoi(seconds) : 10) * 20;
  for (int i = 0; i < steps; ++i) {
    Window window = find_window(display, DefaultRootWindow(display), title, excluded);
    if (window) return window;
    sleep_briefly();
  }
  return 0;
}

static void print_where(Display* display, Window window) {
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  printf("%lu %d %d %d %d\n", (unsigned long)window, x, y, attributes.width, attributes.height);
}

static int window_manager_runs(Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int runs = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &value) == Success &&
      value != NULL) {
    runs = count == 1;
    XFree(value);
  }
  return runs;
}

/* Windows come and go while the tree is walked; a window that has gone is
 * simply not found. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int usage(void) {
  fprintf(stderr,
          "usage: window_probe wait TITLE SECONDS | where TITLE SECONDS [NOT_ID] |\n"
          "       wait-gone TITLE SECONDS | wait-popup SECONDS | wait-wm SECONDS |\n"
          "       focus TITLE | close TITLE\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "window_probe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_error);
  const char* command = argv[1];
  int status = 1;
  if (strcmp(command, "wait") == 0) {
    Window window = wait_for(display, argv[2], argc > 3 ? argv[3] : NULL, 0);
    if (window) {
      XWindowAttributes attributes;
      XGetWindowAttributes(display, window, &attributes);
      printf("%dx%d\n", attributes.width, attributes.height);
      status = 0;
    }
  } else if (strcmp(command, "where") == 0) {
    Window excluded = argc > 4 ? (Window)strtoul(argv[4], NULL, 10) : 0;
    Window window = wait_for(display, argv[2], argc > 3 ? argv[3] : NULL, excluded);
    if (window) {
      print_where(display, window);
      status = 0;
    }
  } else if (strcmp(command, "wait-popup") == 0) {
    Window window = wait_for(display, NULL, argv[2], 0);
    if (window) {
      print_where(display, window);
      status = 0;
    }
  } else if (strcmp(command, "wait-gone") == 0) {
    int steps = (argc > 3 ? atoi(argv[3]) : 10) * 20;
    for (int i = 0; i < steps && status != 0; ++i) {
      if (!find_window(display, DefaultRootWindow(display), argv[2], 0))
        status = 0;
      else
        sleep_briefly();
    }
  } else if (strcmp(command, "wait-wm") == 0) {
    int steps = atoi(argv[2]) * 20;
    for (int i = 0; i < steps && status != 0; ++i) {
      if (window_manager_runs(display))
        status = 0;
      else
        sleep_briefly();
    }
  } else if (strcmp(command, "focus") == 0) {
    Window window = find_window(display, DefaultRootWindow(display), argv[2], 0);
    if (window) {
      XRaiseWindow(display, window);
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
      XSync(display, False);
      status = 0;
    }
  } else if (strcmp(command, "close") == 0) {
    Window window = find_window(display, DefaultRootWindow(display), argv[2], 0);
    if (window) {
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
      status = 0;
    }
  } else {
    XCloseDisplay(display);
    return usage();
  }
  XCloseDisplay(display);
  return status;
}
