// Times a program's start on an X display: from its exec to the moment the
// server maps a top-level window of the given name (the X server's own
// MapNotify, so nothing the program reports about itself is trusted). Prints
// the milliseconds on standard output, and after them the moment of the exec
// in milliseconds since the epoch (for lining up what the program itself
// reports), then ends the program (SIGTERM) and waits for it. Used by bench/startup-ratio.sh; not a benchmark of its own.
//
//   MapClock <window name> <seconds to give up after> <program> [arguments...]
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

std::string windowName(xcb_connection_t* c, xcb_window_t window) {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return {};
    std::string name(static_cast<const char*>(xcb_get_property_value(reply)),
                     size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

// Waits for a MapNotify of a root's child named `name`; the time it came, or a
// negative number when the deadline passed or the connection broke.
double waitForMap(xcb_connection_t* c, const std::string& name, double deadline) {
    const int fd = xcb_get_file_descriptor(c);
    while (nowMs() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const double at = nowMs();
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
            std::free(event);
            if (mapped && windowName(c, window) == name) return at;
        }
        if (xcb_connection_has_error(c)) return -1;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string lingerOption = "--linger=";
    const bool lingers = argc > 3 && std::strncmp(argv[3], lingerOption.c_str(), lingerOption.size()) == 0;
    const int programAt = lingers ? 4 : 3;
    if (argc <= programAt) {
        std::fprintf(stderr, "usage: %s <window name> <seconds> [--linger=<seconds>] <program> [arguments...]\n",
                     argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    const double limitMs = std::atof(argv[2]) * 1000.0;
    const double lingerMs = lingers ? std::atof(argv[3] + lingerOption.size()) * 1000.0 : 0.0;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "MapClock: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const double launched = nowMs();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(argv[programAt], argv + programAt);
        std::perror("MapClock: exec");
        ::_exit(127);
    }
    const double mapped = child > 0 ? waitForMap(c, name, launched + limitMs) : -1;
    if (child > 0) {
        if (mapped >= 0 && lingerMs > 0) ::usleep(useconds_t(lingerMs * 1000.0));
        ::kill(child, SIGTERM);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    xcb_disconnect(c);
    if (mapped < 0) {
        std::fprintf(stderr, "MapClock: no window named \"%s\" was mapped\n", name.c_str());
        return 1;
    }
    std::printf("%.1f %lld\n", mapped - launched,
                static_cast<long long>(wall.tv_sec) * 1000 + static_cast<long long>(wall.tv_nsec / 1000000));
    return 0;
}
