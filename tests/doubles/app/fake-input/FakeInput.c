// Presses keys through KWin's fake-input protocol, as a keyboard would:
// the compositor, not an X server, sees them, so its global shortcuts do.
//
//   pelk_fake_input chord CODE...   presses the evdev key codes in order,
//                                   then releases them in reverse
//   pelk_fake_input type TEXT       types letters, digits and spaces on
//                                   the US layout
//   pelk_fake_input scroll X Y N    moves the pointer to X,Y and turns the
//                                   wheel N notches (down when positive)
//
// It connects to $WAYLAND_DISPLAY and fails (status 1) when the compositor
// offers no fake input.
#include "fake-input-client-protocol.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

enum { keyLeftShift = 42, keySpace = 57, released = 0, pressed = 1 };

static struct org_kde_kwin_fake_input* fakeInput;

static void announced(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void withdrawn(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {announced, withdrawn};

static void pause40ms(void)
{
    const struct timespec wait = {0, 40 * 1000 * 1000};
    nanosleep(&wait, NULL);
}

static void key(struct wl_display* display, uint32_t code, uint32_t state)
{
    org_kde_kwin_fake_input_keyboard_key(fakeInput, code, state);
    wl_display_roundtrip(display);
    pause40ms();
}

// The evdev code of a character on the US layout; 0 for one it lacks.
static uint32_t codeOf(char c)
{
    static const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint32_t firsts[] = {2, 16, 30, 44};
    if (c == ' ')
        return keySpace;
    c = (char)tolower((unsigned char)c);
    for (size_t row = 0; row < sizeof rows / sizeof *rows; ++row) {
        const char* at = strchr(rows[row], c);
        if (at && c != '\0')
            return firsts[row] + (uint32_t)(at - rows[row]);
    }
    return 0;
}

int main(int argc, char** argv)
{
    const int scroll = argc == 5 && strcmp(argv[1], "scroll") == 0;
    if (!scroll && (argc < 3 || (strcmp(argv[1], "chord") != 0 && strcmp(argv[1], "type") != 0))) {
        fprintf(stderr, "usage: %s chord CODE... | type TEXT | scroll X Y N\n", argv[0]);
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!fakeInput) {
        fprintf(stderr, "the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "pelk tests", "end-to-end tests press keys");
    wl_display_roundtrip(display);
    if (scroll) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_int(atoi(argv[2])),
                                                        wl_fixed_from_int(atoi(argv[3])));
        wl_display_roundtrip(display);
        pause40ms();
        const int notches = atoi(argv[4]);
        for (int i = 0; i < abs(notches); ++i) {
            // One notch of a wheel is 15 degrees, as compositors count it.
            org_kde_kwin_fake_input_axis(fakeInput, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                         wl_fixed_from_int(notches > 0 ? 15 : -15));
            wl_display_roundtrip(display);
            pause40ms();
        }
    } else if (strcmp(argv[1], "chord") == 0) {
        for (int i = 2; i < argc; ++i)
            key(display, (uint32_t)strtoul(argv[i], NULL, 10), pressed);
        for (int i = argc - 1; i >= 2; --i)
            key(display, (uint32_t)strtoul(argv[i], NULL, 10), released);
    } else {
        for (const char* c = argv[2]; *c; ++c) {
            const uint32_t code = codeOf(*c);
            if (!code) {
                fprintf(stderr, "no key for '%c'\n", *c);
                return 2;
            }
            const int shifted = isupper((unsigned char)*c);
            if (shifted)
                key(display, keyLeftShift, pressed);
            key(display, code, pressed);
            key(display, code, released);
            if (shifted)
                key(display, keyLeftShift, released);
        }
    }
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
