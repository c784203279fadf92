// Starts a program and reports, one line per run, the milliseconds from
// exec to the mapping of its window titled "Velmoran 2 info", and its peak
// resident memory (kB) `settleMs` after that.
// Usage: startup_probe RUNS SETTLE_MS PROGRAM [ARGS...]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long PeakRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

bool IsOurWindow(Display* display, Window window)
{
    char* name = nullptr;
    const bool ours = XFetchName(display, window, &name) && name && std::strcmp(name, "Velmoran 2 info") == 0;
    if (name)
        XFree(name);
    return ours;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int runs = std::atoi(argv[1]);
    const int settleMs = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    for (int run = 0; run < runs; ++run) {
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0)
            return 1;
        double mapped = -1;
        while (mapped < 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20))
                break;
            if (!XPending(display)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && IsOurWindow(display, event.xmap.window))
                mapped = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const long rss = PeakRssKb(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::printf("%.2f %ld\n", mapped, rss);
        std::fflush(stdout);
        XSync(display, True);
    }
    XCloseDisplay(display);
    return 0;
}
