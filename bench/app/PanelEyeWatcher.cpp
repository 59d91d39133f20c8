// What the eye sees on pelk's panel, timed from outside the process: a
// second X client presses keys through XTest and watches the panel window
// with the X DAMAGE extension, so each figure runs from the key reaching the
// X server to the first rectangle pelk draws after it. It drives the real
// pelk, started by bench/app/eye.sh on its private desktop (Xvfb, openbox, a
// keyring, a tray watcher) over a drawer of 10,000 cards, already running
// and unlocked, its panel not shown yet.
//
// Timed 30 times each: the hot key's first paint (the panel closed with esc
// before each), opening a card (→ from the list), a search keystroke that
// changes the number of rows, opening the editor (Ctrl+E on the card) and the
// save (Ctrl+S in the editor). Beside them, in the same run: a letter typed
// into a field of the editor, which changes nothing's size (its echo), and
// the disk's floor, a 4 KiB append with fdatasync beside the drawer. The
// goal is a frame (16.7 ms) at the median and two at the worst.
//
// Each save is also checked against the drawer's folder, watched with
// inotify: the drawer's write must come before anything is drawn. Which came
// first is decided only where it is certain, never from when this process
// happened to read each: on a busy machine it may not run for tens of
// milliseconds and then finds both waiting, which says nothing of their
// order.
// - written first: once a write is seen, a request is sent to the X server;
//   a rectangle the server reports after handling it (its event carries that
//   request's sequence number or a later one) was drawn after the write;
// - drawn first: the first rectangle was read while no write had been seen,
//   and the drawer's events read just after it still hold none (the kernel
//   queues them in the write itself, so the write came later);
// - otherwise undecided: both were waiting when this process looked.
//
// Opt-in: it presses keys on whatever display it is given, so it runs only
// when eye.sh sets PELK_BENCH_EYE to the drawer's folder. PELK_BENCH_EYE_TRACE
// prints every rectangle drawn, the drawer's events, each key's press and
// each figure as it is taken.
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

constexpr int samples = 30;
constexpr double frameMs = 1000.0 / 60.0;

// X keysyms of the keys pressed.
constexpr xcb_keysym_t altKey = 0xffe9, controlKey = 0xffe3, spaceKey = 0x20, escapeKey = 0xff1b, rightKey = 0xff53,
                       leftKey = 0xff51, backSpaceKey = 0xff08, letterE = 'e', letterJ = 'j', letterA = 'a',
                       letterS = 's';

// A text cursor blinking paints a rectangle this small or smaller (with
// the glyph beside it), every half second while a field has the focus.
constexpr int cursorWidth = 12, cursorHeight = 24;

// Another X client on pelk's display: XTest for the keys, DAMAGE on every
// window made after it connected, and the panel's among them.
class Watcher {
public:
    explicit Watcher(const char* drawer)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            m_error = "no X display";
            return;
        }
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_connection, &xcb_test_id);
        if (!damage || !damage->present || !test || !test->present) {
            m_error = "the X server has no DAMAGE or XTEST";
            return;
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        readKeymap();
        m_nameAtom = atom("_NET_WM_NAME");
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // The drawer's folder and those inside it, where its database is.
        std::error_code ec;
        if (m_inotify < 0 || !watchFolder(drawer))
            m_error = std::string("cannot watch the drawer's folder ") + drawer;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drawer, ec))
            if (entry.is_directory(ec))
                watchFolder(entry.path().c_str());
        // The pointer away from the panel: a row under it shows its keys
        // on hover and hides them when a modifier is pressed, a paint that
        // answers no key timed here.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, 1,
                            static_cast<int16_t>(screen->height_in_pixels - 2), 0);
        // pelk's panel exists already when it was shown before; otherwise
        // its window is caught when made.
        watchTree(m_root);
        xcb_flush(m_connection);
    }
    ~Watcher()
    {
        if (m_inotify >= 0)
            close(m_inotify);
        xcb_disconnect(m_connection);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    const std::string& error() const { return m_error; }

    // Which of a save's write and its first rectangle came first.
    enum class Order { writtenFirst, drawnFirst, undecided };

    // Presses `key` with `modifiers` held; the milliseconds from the key's
    // press reaching the server to the panel's first damage after it, or
    // nothing when nothing was drawn within two seconds. `order` is set to
    // which came first of the drawer's write after the key and that damage.
    std::optional<double> time(std::vector<xcb_keysym_t> modifiers, xcb_keysym_t key, Order* order = nullptr)
    {
        settle();
        // Modifiers held first, and whatever they make drawn let pass: the
        // clock is the key's. A text field answers a modifier too, showing
        // its cursor again; on a busy machine that paint came after the key
        // and was timed as its answer (a save "drawn" 0.2 ms after Ctrl+S,
        // before its write), so where a cursor is shown the key waits for
        // that paint, or for the blink when none comes.
        for (xcb_keysym_t modifier : modifiers)
            fake(XCB_KEY_PRESS, modifier);
        roundTrip();
        if (!modifiers.empty() && cursorShown())
            awaitCursor();
        else if (!modifiers.empty())
            pause(20);
        drainDrawerEvents();
        m_damagedAt.reset();
        m_writeMark.reset();
        m_drawnFirst = false;
        m_timing = true;
        const Clock::time_point start = Clock::now();
        if (std::getenv("PELK_BENCH_EYE_TRACE"))
            std::fprintf(stderr, "key %x at %.3f\n", key,
                         std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        fake(XCB_KEY_PRESS, key);
        // The press is in the server once the round trip after it returns:
        // its time, from the request sent, is kept to show the clock's slack.
        const double trip = roundTrip();
        m_trips.push_back(trip);
        fake(XCB_KEY_RELEASE, key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        xcb_flush(m_connection);
        const Clock::time_point deadline = start + std::chrono::seconds(2);
        while (!m_damagedAt && Clock::now() < deadline)
            wait(deadline);
        m_timing = false;
        if (order) {
            if (m_drawnFirst)
                *order = Order::drawnFirst;
            else if (m_writeMark && m_damageSequence >= *m_writeMark)
                *order = Order::writtenFirst;
            else
                *order = Order::undecided;
        }
        if (!m_damagedAt)
            return std::nullopt;
        return msBetween(start, *m_damagedAt);
    }

    // Presses a key and lets the panel settle, untimed.
    void press(std::vector<xcb_keysym_t> modifiers, xcb_keysym_t key)
    {
        for (xcb_keysym_t modifier : modifiers)
            fake(XCB_KEY_PRESS, modifier);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            fake(XCB_KEY_RELEASE, *it);
        xcb_flush(m_connection);
        settle();
    }

    void trace(const char* what)
    {
        if (std::getenv("PELK_BENCH_EYE_TRACE"))
            std::fprintf(stderr, "-- %s\n", what);
    }

    bool panelFound() const { return m_panel != XCB_NONE; }
    const std::vector<double>& trips() const { return m_trips; }

    // Waits until the panel drew nothing for 250 ms (at most 5 s): what a
    // key set going (a slide, a fade) is over before the next key.
    void settle()
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
        for (;;) {
            m_damagedAt.reset();
            const Clock::time_point quiet = Clock::now() + std::chrono::milliseconds(250);
            while (!m_damagedAt && Clock::now() < quiet)
                wait(quiet);
            if (!m_damagedAt || Clock::now() >= deadline)
                break;
        }
        // A cursor that blinks would paint within the next key's clock, as
        // if it answered it: the key is pressed just after a blink, half a
        // second before the next.
        if (cursorShown())
            awaitCursor();
    }

    // Whether a text cursor blinked on the panel lately.
    bool cursorShown() const { return m_cursorAt && msBetween(*m_cursorAt, Clock::now()) < 1200; }

    // Waits for the panel's next paint, the cursor's (at most 700 ms, more
    // than a blink's half second), and a moment after it.
    void awaitCursor()
    {
        m_damagedAt.reset();
        const Clock::time_point blink = Clock::now() + std::chrono::milliseconds(700);
        while (!m_damagedAt && Clock::now() < blink)
            wait(blink);
        pause(5);
    }

    // Handles what comes for `ms` milliseconds.
    void pause(int ms)
    {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end)
            wait(end);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        free(reply);
        return result;
    }

    void readKeymap()
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        if (!map)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int code = 0; code < count; ++code)
            for (int level = 0; level < map->keysyms_per_keycode; ++level) {
                const xcb_keysym_t sym = syms[code * map->keysyms_per_keycode + level];
                if (sym != 0 && !m_keycodes.count(sym))
                    m_keycodes[sym] = static_cast<xcb_keycode_t>(setup->min_keycode + code);
            }
        free(map);
    }

    void fake(uint8_t type, xcb_keysym_t sym)
    {
        const auto found = m_keycodes.find(sym);
        if (found == m_keycodes.end()) {
            m_error = "a key is missing from the server's keymap";
            return;
        }
        xcb_test_fake_input(m_connection, type, found->second, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // Milliseconds of a request's round trip.
    double roundTrip()
    {
        const Clock::time_point sent = Clock::now();
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return msBetween(sent, Clock::now());
    }

    void watchWindow(xcb_window_t window)
    {
        if (m_damages.count(window))
            return;
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_damages[window] = damage;
    }

    void watchTree(xcb_window_t parent)
    {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr);
        if (!tree)
            return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (isPanel(children[i])) {
                m_panel = children[i];
                watchWindow(children[i]);
            }
            watchTree(children[i]);
        }
        free(tree);
    }

    bool isPanel(xcb_window_t window)
    {
        for (xcb_atom_t name : {m_nameAtom, static_cast<xcb_atom_t>(XCB_ATOM_WM_NAME)}) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                nullptr);
            if (!reply)
                continue;
            const std::string title(static_cast<const char*>(xcb_get_property_value(reply)),
                                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            free(reply);
            if (title == "pelk HUD")
                return true;
        }
        return false;
    }

    // Handles what the server sent until `deadline`, or until something
    // arrived from the server or the drawer's folder.
    void wait(Clock::time_point deadline)
    {
        // The folder before the server each time, so a write is marked
        // before the rectangles that may follow it are read.
        noteWrites();
        xcb_flush(m_connection);
        handleQueued();
        if (m_damagedAt)
            return;
        const double left = msBetween(Clock::now(), deadline);
        if (left <= 0)
            return;
        pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_inotify, POLLIN, 0}};
        ::poll(fds, 2, std::max(1, static_cast<int>(left)));
        noteWrites();
        handleQueued();
    }

    // Reads the drawer's events; the first write after the key is marked
    // with a request to the server, whose sequence number every event the
    // server makes after handling it carries.
    void noteWrites()
    {
        if (!drainDrawerEvents() || !m_timing || m_writeMark || m_damagedAt)
            return;
        const xcb_get_input_focus_cookie_t mark = xcb_get_input_focus(m_connection);
        xcb_discard_reply(m_connection, mark.sequence);
        xcb_flush(m_connection);
        m_writeMark = mark.sequence;
        if (std::getenv("PELK_BENCH_EYE_TRACE"))
            std::fprintf(stderr, "write marked %u\n", mark.sequence);
    }

    void handleQueued()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            const Clock::time_point at = Clock::now();
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                // Watched from its making: the panel's first paint comes
                // before anyone could look it up by name.
                watchWindow(reinterpret_cast<xcb_create_notify_event_t*>(event)->window);
                xcb_flush(m_connection);
            } else if (type == m_damageEvent) {
                const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (m_panel == XCB_NONE && isPanel(damage->drawable))
                    m_panel = damage->drawable;
                if (damage->drawable == m_panel) {
                    if (!m_damagedAt) {
                        m_damagedAt = at;
                        m_damageSequence = event->full_sequence;
                        // No write seen yet, and none queued now: any write
                        // comes after this rectangle was drawn.
                        if (m_timing && !m_writeMark && !drainDrawerEvents())
                            m_drawnFirst = true;
                    }
                    if (damage->area.width <= cursorWidth && damage->area.height <= cursorHeight)
                        m_cursorAt = at;
                }
                if (std::getenv("PELK_BENCH_EYE_TRACE"))
                    std::fprintf(stderr, "damage %x %dx%d+%d+%d at %.3f sequence %u\n", damage->drawable,
                                 damage->area.width, damage->area.height, damage->area.x, damage->area.y,
                                 std::chrono::duration<double, std::milli>(at.time_since_epoch()).count(),
                                 event->full_sequence);
            }
            free(event);
        }
    }

    bool watchFolder(const char* folder)
    {
        return inotify_add_watch(m_inotify, folder, IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE) >= 0;
    }

    // Whether the drawer's folder changed since the last call.
    bool drainDrawerEvents()
    {
        alignas(inotify_event) char buffer[4096];
        bool any = false;
        ssize_t n;
        while ((n = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
            any = true;
            if (std::getenv("PELK_BENCH_EYE_TRACE"))
                for (char* p = buffer; p < buffer + n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(p);
                    std::fprintf(stderr, "inotify %x %s at %.3f\n", e->mask, e->len ? e->name : "",
                                 std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
                    p += sizeof(inotify_event) + e->len;
                }
        }
        return any;
    }

    xcb_connection_t* m_connection = nullptr;
    std::string m_error;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_panel = XCB_NONE;
    xcb_atom_t m_nameAtom = XCB_NONE;
    uint8_t m_damageEvent = 0;
    int m_inotify = -1;
    std::map<xcb_keysym_t, xcb_keycode_t> m_keycodes;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
    std::optional<Clock::time_point> m_damagedAt;
    bool m_timing = false;
    std::optional<uint32_t> m_writeMark;
    uint32_t m_damageSequence = 0;
    bool m_drawnFirst = false;
    std::optional<Clock::time_point> m_cursorAt;
    std::vector<double> m_trips;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double worst(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Every figure of one run of the panel, taken once and reported by the
// benchmarks below.
struct Walk {
    std::string error;
    std::vector<double> hotKey, openCard, search, openEditor, save, echo, floor, trips;
    double firstHotKey = 0;
    int savesDrawnBeforeWrite = 0;
    int savesUndecided = 0;
};

const Walk& walk()
{
    static const Walk result = [] {
        Walk w;
        const char* drawer = std::getenv("PELK_BENCH_EYE");
        if (!drawer) {
            w.error = "opt-in: bench/app/eye.sh runs it beside the real pelk on its private desktop";
            return w;
        }
        Watcher eye(drawer);
        if (!eye.error().empty()) {
            w.error = eye.error();
            return w;
        }
        pelk::bench::AppendFloor appendFloor(std::filesystem::path(drawer).parent_path());
        const auto take = [&w, &eye](std::vector<double>& into, std::optional<double> ms, const char* what) {
            eye.trace((std::string(what) + " " + std::to_string(ms.value_or(-1))).c_str());
            if (!ms && w.error.empty())
                w.error = std::string("nothing was drawn after ") + what;
            into.push_back(ms.value_or(0));
        };
        // The first opening after start-up, then the panel on the list.
        const std::optional<double> first = eye.time({altKey}, spaceKey);
        if (!first || !eye.panelFound()) {
            w.error = "the hot key showed no panel";
            return w;
        }
        w.firstHotKey = *first;
        eye.settle();
        for (int i = 0; i < samples && w.error.empty(); ++i) {
            // On the list, its search empty (favorites and recent cards, as
            // many rows as the panel holds): a letter only the sample cards
            // of the first run hold, which leaves a few rows.
            take(w.search, eye.time({}, letterJ), "a search keystroke");
            eye.press({}, backSpaceKey);
            eye.trace("backspace");
            // The first card of the list, its editor, a letter typed into
            // its first field (over its value, selected when the editor
            // opens: another letter each time, so each save writes) and the
            // save, back on the card.
            take(w.openCard, eye.time({}, rightKey), "opening a card");
            take(w.openEditor, eye.time({controlKey}, letterE), "Ctrl+E");
            take(w.echo, eye.time({}, i % 2 ? letterA : letterS), "a letter typed into the editor");
            Watcher::Order order = Watcher::Order::undecided;
            take(w.save, eye.time({controlKey}, letterS, &order), "Ctrl+S");
            if (order == Watcher::Order::drawnFirst)
                ++w.savesDrawnBeforeWrite;
            if (order == Watcher::Order::undecided)
                ++w.savesUndecided;
            eye.trace(order == Watcher::Order::writtenFirst ? "the save written first"
                      : order == Watcher::Order::drawnFirst ? "the save drawn before its write"
                                                            : "the save's order undecided");
            w.floor.push_back(appendFloor.seconds() * 1e3);
            // Back to the list, the panel closed, and the hot key again.
            eye.press({}, leftKey);
            eye.trace("left");
            eye.press({}, escapeKey);
            eye.trace("escape");
            take(w.hotKey, eye.time({altKey}, spaceKey), "the hot key");
        }
        w.trips = eye.trips();
        return w;
    }();
    return result;
}

// Why figures were skipped, for the exit status: the library exits 0 when
// every benchmark skipped with an error.
std::string skippedBecause;

// One action's figures beside the run's echo and floor, and the goal.
void reportAction(benchmark::State& state, const std::vector<double> Walk::*action)
{
    const Walk& w = walk();
    if (!w.error.empty()) {
        skippedBecause = w.error;
        state.SkipWithError(w.error.c_str());
        return;
    }
    const std::vector<double>& times = w.*action;
    for (auto _ : state)
        state.SetIterationTime(median(times) / 1000);
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = worst(times);
    state.counters["target_ms"] = frameMs;
    state.counters["two_frames_ms"] = 2 * frameMs;
    state.counters["median_vs_target"] = median(times) / frameMs;
    state.counters["worst_vs_two_frames"] = worst(times) / (2 * frameMs);
    state.counters["echo_median_ms"] = median(w.echo);
    state.counters["floor_median_ms"] = median(w.floor);
    if (action != &Walk::echo)
        state.counters["median_vs_echo"] = median(times) / std::max(median(w.echo), 1e-3);
    state.counters["median_vs_floor"] = median(times) / std::max(median(w.floor), 1e-3);
    // The slack of the clock: the press's round trip to the server.
    state.counters["key_trip_median_ms"] = median(w.trips);
    state.counters["key_trip_worst_ms"] = worst(w.trips);
    if (action == &Walk::save) {
        state.counters["drawn_before_write"] = w.savesDrawnBeforeWrite;
        state.counters["write_order_undecided"] = w.savesUndecided;
    }
    if (action == &Walk::hotKey)
        state.counters["first_after_start_ms"] = w.firstHotKey;
}

void BM_EyeSave(benchmark::State& state) { reportAction(state, &Walk::save); }
void BM_EyeOpenEditor(benchmark::State& state) { reportAction(state, &Walk::openEditor); }
void BM_EyeOpenCard(benchmark::State& state) { reportAction(state, &Walk::openCard); }
void BM_EyeSearchKeystroke(benchmark::State& state) { reportAction(state, &Walk::search); }
void BM_EyeHotKey(benchmark::State& state) { reportAction(state, &Walk::hotKey); }
void BM_EyeLetterEcho(benchmark::State& state) { reportAction(state, &Walk::echo); }
BENCHMARK(BM_EyeSave)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeOpenEditor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeOpenCard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeSearchKeystroke)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeHotKey)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EyeLetterEcho)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!skippedBecause.empty()) {
        std::fprintf(stderr, "pelk_bench_eye: figures missing: %s\n", skippedBecause.c_str());
        return 1;
    }
    return 0;
}
