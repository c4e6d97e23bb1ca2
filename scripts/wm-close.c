/* Waits for a top-level window whose title starts with a prefix, saves a
 * picture of it (PNG), then asks it to close the way a window manager's
 * close button does (a WM_DELETE_WINDOW client message). With CLICK_X and
 * CLICK_Y it first clicks the left mouse button there, as a person would
 * (link with -l:libXtst.so.6 then; without, -DWM_CLOSE_NO_CLICK).
 *   wm-close PREFIX OUT.png [SECONDS] [CLICK_X CLICK_Y] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#ifndef WM_CLOSE_NO_CLICK
/* libXtst, whose header may be missing where its library is installed. */
extern int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);
extern int XTestFakeButtonEvent(Display*, unsigned int, int, unsigned long);

static void click(Display* d, Window w, int x, int y)
{
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &x, &y, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
    XTestFakeButtonEvent(d, 1, True, 50);
    XTestFakeButtonEvent(d, 1, False, 50);
    XFlush(d);
}
#endif

static Window find(Display* d, Window w, const char* prefix)
{
    char* name = NULL;
    if (XFetchName(d, w, &name) && name) {
        int hit = strncmp(name, prefix, strlen(prefix)) == 0;
        XFree(name);
        XWindowAttributes a;
        if (hit && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
            return w;
    }
    Window root, parent, *kids = NULL;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
        /* The topmost match: a dialog over its window. */
        for (unsigned i = n; i-- > 0 && !found;)
            found = find(d, kids[i], prefix);
        if (kids)
            XFree(kids);
    }
    return found;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    int seconds = argc > 3 ? atoi(argv[3]) : 30;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    Window w = 0;
    for (int i = 0; i < seconds * 10 && !w; ++i) {
        w = find(d, DefaultRootWindow(d), argv[1]);
        if (!w)
            usleep(100000);
    }
    if (!w) {
        fprintf(stderr, "no window titled %s...\n", argv[1]);
        return 1;
    }
#ifndef WM_CLOSE_NO_CLICK
    if (argc > 5) {
        sleep(1);
        click(d, w, atoi(argv[4]), atoi(argv[5]));
    }
#endif
    sleep(2); /* let it finish painting */
    char* name = NULL;
    XFetchName(d, w, &name);
    printf("title: %s\n", name ? name : "");
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    /* From the root window: the window may reach past the screen. */
    Window root = DefaultRootWindow(d), child;
    int x0 = 0, y0 = 0;
    XTranslateCoordinates(d, w, root, 0, 0, &x0, &y0, &child);
    int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x0 + a.width > sw) a.width = sw - x0;
    if (y0 + a.height > sh) a.height = sh - y0;
    XImage* img = XGetImage(d, root, x0, y0, a.width, a.height, AllPlanes, ZPixmap);
    FILE* f = fopen(argv[2], "wb");
    if (img && f) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, a.width, a.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        unsigned char* row = malloc(3 * (size_t)a.width);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                unsigned long p = XGetPixel(img, x, y);
                row[3 * x] = (p >> 16) & 255;
                row[3 * x + 1] = (p >> 8) & 255;
                row[3 * x + 2] = p & 255;
            }
            png_write_row(png, row);
        }
        png_write_end(png, NULL);
        png_destroy_write_struct(&png, &info);
        free(row);
    }
    if (f)
        fclose(f);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
}
