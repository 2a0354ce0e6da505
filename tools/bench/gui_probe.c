/* gui_probe: measures a Qt window on an X display for the bench.
 *
 *   gui_probe startup TITLE PROGRAM [ARGS...]
 *       starts PROGRAM, prints the milliseconds from the start to the mapping
 *       of its window titled TITLE and to the window's first paint (its first
 *       damage; every top-level window the program creates is watched from
 *       its creation on), "MAP PAINT", then closes that window
 *       (WM_DELETE_WINDOW) and waits for the program to end.
 *
 *   gui_probe drop TITLE PID X Y PATH
 *       drops PATH onto the window titled TITLE of process PID at client
 *       position (X, Y), as a file manager would (XDND, text/uri-list, from a
 *       connection of its own), and watches the run it starts from a second
 *       connection: from the moment the drop is sent, a _NET_WM_PING every
 *       10 ms, which the window's event loop answers, so that the time to each
 *       answer is how long that loop was busy; the earliest thread the
 *       process starts after the drop under its own name is taken as the run,
 *       and its end as the run's end; the window's damage shows when it last painted.
 *       Ends once the window has not painted for 2 s after the run. Prints
 *       "probes N longest_stall_ms S run_ms R run_end_to_last_damage_ms D
 *       longest_stall_at_ms A drop_to_finished_ms F" (A: when that longest
 *       answer was asked, from the drop; F: from the drop to the window's
 *       XdndFinished, the drop's own handling).
 *
 *   gui_probe watch TITLE UNTIL
 *       pings the window titled TITLE every 10 ms in the same way, from now
 *       until a window titled UNTIL is mapped (a deletion's end box), and
 *       prints "probes N longest_stall_ms S watched_ms W longest_stall_at_ms A".
 */
#define _DEFAULT_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  return (double)at.tv_sec * 1e3 + (double)at.tv_nsec / 1e6;
}

static int title_matches(Display* display, Window window, const char* title) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* value = NULL;
  int match = 0;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &value) == Success &&
      value != NULL) {
    match = strcmp((const char*)value, title) == 0;
    XFree(value);
  }
  return match;
}

static Window find_window(Display* display, Window window, const char* title) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      title_matches(display, window, title))
    return window;
  Window root, parent, *children = NULL;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i)
      found = find_window(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

static void send_client_message(Display* display, Window to, Atom type, long l0, long l1, long l2,
                                long l3, long l4) {
  XEvent event;
  memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, to, False, NoEventMask, &event);
}

/* A window may be gone before its damage is watched. */
static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int startup(Display* display, const char* title, char** program) {
  int damage_event, damage_error;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "gui_probe: no DAMAGE extension\n");
    return 1;
  }
  XErrorHandler previous = XSetErrorHandler(ignore_error);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double started = now_ms();
  pid_t child = fork();
  if (child == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  Window window = 0;
  double mapped = 0, painted = 0;
  while (painted == 0 && now_ms() - started < 30000) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
      XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
    } else if (event.type == MapNotify && !window &&
               title_matches(display, event.xmap.window, title)) {
      window = event.xmap.window;
      mapped = now_ms();
    } else if (event.type == damage_event + XDamageNotify && window &&
               ((XDamageNotifyEvent*)&event)->drawable == window) {
      painted = now_ms();
    }
  }
  XSetErrorHandler(previous);
  if (painted == 0) {
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    fprintf(stderr, "gui_probe: no window titled %s was mapped and painted\n", title);
    return 1;
  }
  printf("%.1f %.1f\n", mapped - started, painted - started);
  send_client_message(display, window, XInternAtom(display, "WM_PROTOCOLS", False),
                      (long)XInternAtom(display, "WM_DELETE_WINDOW", False), CurrentTime, 0, 0, 0);
  XFlush(display);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

/* The thread ids of a process, as a bit set over the low ids' range. */
#define MAX_TASKS 64
static int list_tasks(int pid, long* tasks) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/task", pid);
  DIR* folder = opendir(path);
  if (folder == NULL) return -1;
  int count = 0;
  struct dirent* entry;
  while ((entry = readdir(folder)) != NULL && count < MAX_TASKS)
    if (entry->d_name[0] != '.') tasks[count++] = atol(entry->d_name);
  closedir(folder);
  return count;
}

/* A thread's name; threads a program starts itself keep the program's name,
 * Qt names its own. */
static void task_name(int pid, long task, char* name, size_t size) {
  char path[96];
  snprintf(path, sizeof path, "/proc/%d/task/%ld/comm", pid, task);
  name[0] = 0;
  FILE* file = fopen(path, "r");
  if (file == NULL) return;
  if (fgets(name, (int)size, file) == NULL) name[0] = 0;
  fclose(file);
}

static int contains(const long* tasks, int count, long task) {
  for (int i = 0; i < count; ++i)
    if (tasks[i] == task) return 1;
  return 0;
}

static Time server_time(Display* display, Window window) {
  Atom stamp = XInternAtom(display, "GUI_PROBE_TIME", False);
  XChangeProperty(display, window, stamp, XA_STRING, 8, PropModeAppend, NULL, 0);
  for (;;) {
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    if (event.type == PropertyNotify) return event.xproperty.time;
  }
}

/* The drag source: a connection of its own that owns XdndSelection and
 * answers the window's request for text/uri-list, so that its duties never
 * hold up the watching connection. */
struct drag {
  Display* display;
  Window source;
  Time stamp;
  Atom status, finished, uri_list;
  char uri[4096];
};

/* Handles the drag source's events; returns the first XdndStatus or
 * XdndFinished message type among them, else None. */
static Atom serve_drag(struct drag* drag) {
  Atom seen = None;
  while (seen == None && XPending(drag->display)) {
    XEvent event;
    XNextEvent(drag->display, &event);
    if (event.type == ClientMessage && (event.xclient.message_type == drag->status ||
                                        event.xclient.message_type == drag->finished)) {
      seen = event.xclient.message_type;
    } else if (event.type == SelectionRequest) {
      XSelectionRequestEvent* request = &event.xselectionrequest;
      XEvent reply;
      memset(&reply, 0, sizeof reply);
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request->requestor;
      reply.xselection.selection = request->selection;
      reply.xselection.target = request->target;
      reply.xselection.time = request->time;
      reply.xselection.property = None;
      if (request->target == drag->uri_list) {
        XChangeProperty(drag->display, request->requestor, request->property, drag->uri_list, 8,
                        PropModeReplace, (unsigned char*)drag->uri, (int)strlen(drag->uri));
        reply.xselection.property = request->property;
      }
      XSendEvent(drag->display, request->requestor, False, NoEventMask, &reply);
      XFlush(drag->display);
    }
  }
  return seen;
}

static void wait_for_events(Display* first, Display* second, double until) {
  struct pollfd fds[2] = {{ConnectionNumber(first), POLLIN, 0},
                          {ConnectionNumber(second), POLLIN, 0}};
  double left = until - now_ms();
  if (XPending(first) || XPending(second) || left <= 0) return;
  poll(fds, 2, left < 1 ? 1 : (int)left);
}

static int drop(Display* display, const char* title, int pid, int x, int y, const char* path) {
  Window root = DefaultRootWindow(display);
  Window target = find_window(display, root, title);
  if (!target) {
    fprintf(stderr, "gui_probe: no window titled %s\n", title);
    return 1;
  }
  int damage_event, damage_error;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "gui_probe: the display has no damage extension\n");
    return 1;
  }
  struct drag drag;
  drag.display = XOpenDisplay(NULL);
  if (drag.display == NULL) {
    fprintf(stderr, "gui_probe: no display for the drag source\n");
    return 1;
  }
  /* The watching connection: the window's damage, and the answers to the
   * pings, which Qt sends to the root window for its structure's watchers. */
  XDamageCreate(display, target, XDamageReportRawRectangles);
  XSelectInput(display, root, StructureNotifyMask);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XSync(display, False);

  Display* source_display = drag.display;
  Window source_root = DefaultRootWindow(source_display);
  drag.source = XCreateSimpleWindow(source_display, source_root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(source_display, drag.source, PropertyChangeMask);
  Atom enter = XInternAtom(source_display, "XdndEnter", False);
  Atom position = XInternAtom(source_display, "XdndPosition", False);
  Atom drop_atom = XInternAtom(source_display, "XdndDrop", False);
  Atom selection = XInternAtom(source_display, "XdndSelection", False);
  Atom copy = XInternAtom(source_display, "XdndActionCopy", False);
  drag.status = XInternAtom(source_display, "XdndStatus", False);
  drag.finished = XInternAtom(source_display, "XdndFinished", False);
  drag.uri_list = XInternAtom(source_display, "text/uri-list", False);
  snprintf(drag.uri, sizeof drag.uri, "file://%s\r\n", path);

  long before[MAX_TASKS];
  int before_count = list_tasks(pid, before);
  drag.stamp = server_time(source_display, drag.source);
  XSetSelectionOwner(source_display, selection, drag.source, drag.stamp);
  int root_x, root_y;
  Window child;
  XTranslateCoordinates(source_display, target, source_root, x, y, &root_x, &root_y, &child);
  send_client_message(source_display, target, enter, (long)drag.source, 5L << 24,
                      (long)drag.uri_list, 0, 0);
  send_client_message(source_display, target, position, (long)drag.source, 0,
                      ((long)root_x << 16) | root_y, (long)drag.stamp, (long)copy);
  XFlush(source_display);

  /* From the drop on, a _NET_WM_PING every 10 ms (the next one 10 ms after
   * the last was asked, once it is answered): the window answers it from its
   * event loop, so the time to the answer is how long that loop was busy. */
  double dropped_at = 0, finished_at = 0, run_end = 0, last_damage = 0;
  double longest = 0, longest_at = 0, asked_at = 0, next_ask = 0;
  long asked = 0;
  int waiting = 0, dropped = 0;
  long run_task = 0;
  double deadline = now_ms() + 600000;
  while (now_ms() < deadline) {
    Atom seen = serve_drag(&drag);
    double at = now_ms();
    if (seen == drag.status && !dropped) {
      send_client_message(source_display, target, drop_atom, (long)drag.source, 0, (long)drag.stamp,
                          0, 0);
      XFlush(source_display);
      dropped = 1;
      dropped_at = at;
      next_ask = at;
    } else if (seen == drag.finished && finished_at == 0) {
      finished_at = at;
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      at = now_ms();
      if (event.type == damage_event + XDamageNotify) {
        last_damage = at;
      } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                 (Atom)event.xclient.data.l[0] == ping && event.xclient.data.l[1] == asked &&
                 waiting) {
        if (at - asked_at > longest) {
          longest = at - asked_at;
          longest_at = asked_at;
        }
        waiting = 0;
        next_ask = asked_at + 10;
      }
    }
    at = now_ms();
    if (dropped && !waiting && at >= next_ask) {
      ++asked;
      send_client_message(display, target, protocols, (long)ping, asked, (long)target, 0, 0);
      XFlush(display);
      asked_at = at;
      waiting = 1;
    }
    if (waiting && at - asked_at > longest) {
      longest = at - asked_at;
      longest_at = asked_at;
    }
    if (dropped && run_end == 0) {
      long tasks[MAX_TASKS];
      int count = list_tasks(pid, tasks);
      if (count < 0) break;
      if (run_task == 0) {
        char program_name[32], name[32];
        task_name(pid, pid, program_name, sizeof program_name);
        for (int i = 0; i < count; ++i) {
          if (contains(before, before_count, tasks[i])) continue;
          task_name(pid, tasks[i], name, sizeof name);
          /* The run starts its helpers, which may not have taken their own
           * names yet: the run is the earliest. */
          if (strcmp(name, program_name) == 0 && (run_task == 0 || tasks[i] < run_task))
            run_task = tasks[i];
        }
      } else if (!contains(tasks, count, run_task)) {
        run_end = at;
      }
    }
    if (run_end != 0 && !waiting && at - (last_damage > run_end ? last_damage : run_end) > 2000)
      break;
    /* Every millisecond at least, to see the run's thread end. */
    wait_for_events(display, source_display,
                    dropped && !waiting && next_ask < at + 1 ? next_ask : at + 1);
  }
  XCloseDisplay(source_display);
  if (run_end == 0) {
    fprintf(stderr, "gui_probe: the run did not end\n");
    return 1;
  }
  printf(
      "probes %ld longest_stall_ms %.1f run_ms %.1f run_end_to_last_damage_ms %.1f"
      " longest_stall_at_ms %.1f drop_to_finished_ms %.1f\n",
      asked, longest, run_end - dropped_at, last_damage > run_end ? last_damage - run_end : 0.0,
      longest_at - dropped_at, finished_at > 0 ? finished_at - dropped_at : -1.0);
  return 0;
}

/* Pings the window titled TITLE every 10 ms, as drop() does, until a window
 * titled UNTIL is mapped; the longest answer is the event loop's longest
 * stall meanwhile. */
static int watch(Display* display, const char* title, const char* until) {
  Window root = DefaultRootWindow(display);
  Window target = find_window(display, root, title);
  if (!target) {
    fprintf(stderr, "gui_probe: no window titled %s\n", title);
    return 1;
  }
  XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
  Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XSync(display, False);
  double started = now_ms(), ended = 0;
  double longest = 0, longest_at = 0, asked_at = 0, next_ask = started;
  long asked = 0;
  int waiting = 0;
  double deadline = started + 1800000;
  while (ended == 0 && now_ms() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      double at = now_ms();
      if (event.type == MapNotify && title_matches(display, event.xmap.window, until)) {
        ended = at;
      } else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                 (Atom)event.xclient.data.l[0] == ping && event.xclient.data.l[1] == asked &&
                 waiting) {
        if (at - asked_at > longest) {
          longest = at - asked_at;
          longest_at = asked_at;
        }
        waiting = 0;
        next_ask = asked_at + 10;
      }
    }
    double at = now_ms();
    if (!waiting && at >= next_ask) {
      ++asked;
      send_client_message(display, target, protocols, (long)ping, asked, (long)target, 0, 0);
      XFlush(display);
      asked_at = at;
      waiting = 1;
    }
    if (waiting && at - asked_at > longest) {
      longest = at - asked_at;
      longest_at = asked_at;
    }
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    if (!XPending(display)) poll(&fd, 1, 1);
  }
  if (ended == 0) {
    fprintf(stderr, "gui_probe: no window titled %s was mapped\n", until);
    return 1;
  }
  printf("probes %ld longest_stall_ms %.1f watched_ms %.1f longest_stall_at_ms %.1f\n", asked,
         longest, ended - started, longest_at - started);
  return 0;
}

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "gui_probe: no display\n");
    return 1;
  }
  if (argc >= 4 && strcmp(argv[1], "startup") == 0) return startup(display, argv[2], argv + 3);
  if (argc == 7 && strcmp(argv[1], "drop") == 0)
    return drop(display, argv[2], atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), argv[6]);
  if (argc == 4 && strcmp(argv[1], "watch") == 0) return watch(display, argv[2], argv[3]);
  fprintf(stderr,
          "usage: gui_probe startup TITLE PROGRAM [ARGS...] | drop TITLE PID X Y PATH |"
          " watch TITLE UNTIL\n");
  return 2;
}
