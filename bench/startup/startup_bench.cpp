// Start-up time and memory of the runner beside a bare Qt Widgets window, both
// started N times in one run under an X server of their own (Xvfb).
//
// For each start: the time from fork to the X server's map of the process's
// first top-level window, and its resident memory three seconds after the
// start. Every start gets an empty data folder, so the runner opens its demo
// project as a new user's first start does. With --smaps the last
// start also prints where their resident memory lies, by mapping.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The paths stay empty here because `parse` derives them from the executable's place before it
// reads the arguments. `settle` is in seconds, counted from just before the fork rather than from
// the first window.
struct Options {
    int runs = 7;
    std::string display = ":79";
    std::string runner;
    std::string bare;
    bool smaps = false;
    double settle = 3.0;
};

// A field left at -1 means no reading: no window of the process was seen mapped, or its status
// file had no resident size.
struct Sample {
    double mappedMs = -1;
    double rssMb = -1;
};

// The parent returns at once with the child's pid. The environment is changed only in the child,
// after the fork, so one start's folders never leak into the benchmark itself or into the next
// start.
pid_t spawn(const std::string& program, const std::vector<std::pair<std::string, std::string>>& environment) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    // The programs' own output would only interleave with the table.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when `execl` fails. `_exit` ends the child without running the exit handlers it
    // inherited from the benchmark.
    _exit(127);
}

// Asks first and forces later: 50 polls 20 ms apart give the process about a second to leave on
// SIGTERM, then SIGKILL ends it. Both ways wait for the child, so no zombie stays behind between
// starts.
void stop(pid_t pid) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The 0 passed as `only_if_exists` makes the server create the atom if no client has named it yet,
// so the lookup also works before the first Qt window exists. Without a reply the result is
// `XCB_ATOM_NONE`, and freeing the null reply does nothing.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The pid a Qt window names in _NET_WM_PID, or 0.
uint32_t windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    // The length 1 counts 32-bit units, so at most four bytes come back. A window without the
    // property gives a length of 0, fails the check below and keeps pid 0.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t pid = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&pid, xcb_get_property_value(reply), sizeof pid);
    std::free(reply);
    return pid;
}

// The kernel gives the value in kB, so "VmRSS: 51200 kB" becomes 50 MB; `stod` skips the leading
// blanks and stops at the unit. A process that has exited has no such line, or no file at all, and
// gives -1.
double rssMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

// Resident kilobytes by mapping: each library and font file on its own line,
// the heap and the anonymous mappings by name.
void printSmaps(pid_t pid, const char* label) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    std::map<std::string, long> byMapping;
    std::string line;
    std::string current;
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        // A mapping's header starts with its address range, so a hyphen comes before the first
        // space. The hex digit alone would not do: "AnonHugePages:" also starts with one, but has
        // no hyphen.
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode;
            fields >> range >> perms >> offset >> device >> inode;
            std::string name;
            std::getline(fields, name);
            // What follows the inode is padding and then the path, which may itself contain
            // spaces, hence the `getline`. If only padding is left, the search returns `npos` and
            // the erase empties the name.
            name.erase(0, name.find_first_not_of(' '));
            current = name.empty() ? "[anonymous]" : name;
            continue;
        }
        // A library is usually mapped in several segments with different permissions; adding under
        // the same path joins them into one figure.
        if (line.rfind("Rss:", 0) == 0) byMapping[current] += std::stol(line.substr(4));
    }
    std::vector<std::pair<long, std::string>> sorted;
    long total = 0;
    for (const auto& [name, kb] : byMapping) {
        sorted.emplace_back(kb, name);
        total += kb;
    }
    // Sorting through reverse iterators puts the largest size first. The total above also counts
    // mappings under 256 kB, which are not printed, so the lines can add up to less than it.
    std::sort(sorted.rbegin(), sorted.rend());
    std::printf("\n%s resident memory by mapping (kB, total %ld):\n", label, total);
    for (const auto& [kb, name] : sorted)
        if (kb >= 256) std::printf("%8ld  %s\n", kb, name.c_str());
}

// One measured start from empty folders to clean-up. The connection must already be subscribed to
// the root window's events, as `main` does, or no map event arrives. A non-null `smaps` is the
// label of the extra listing.
Sample start(xcb_connection_t* connection, const std::string& program, const Options& options,
             const char* smaps) {
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    // The name carries the benchmark's own pid, so all starts of one run reuse the same path;
    // clearing it first keeps each of them a first start.
    const fs::path home = fs::temp_directory_path() / ("vx-startup-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");
    fs::create_directories(home / "cache");

    Sample sample;
    // Read before the fork, so process creation and loading count towards the time.
    const Clock::time_point begin = Clock::now();
    const pid_t pid = spawn(program, {{"DISPLAY", options.display},
                                      {"HOME", home.string()},
                                      {"XDG_DATA_HOME", (home / "data").string()},
                                      {"XDG_CONFIG_HOME", (home / "config").string()},
                                      {"XDG_CACHE_HOME", (home / "cache").string()},
                                      {"QT_QPA_PLATFORM", "xcb"}});
    const Clock::time_point deadline = begin + std::chrono::seconds(30);
    // Ends at the first matching window, when the process exits, or after 30 seconds.
    while (sample.mappedMs < 0 && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) break;
            // The short sleep keeps the loop from taking a whole core away from the program being
            // timed, while adding little to a result shown in milliseconds.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        // The top bit of the type only marks events sent by another client, so it is masked off.
        // Override-redirect windows, such as menus and tooltips, do not count, and the pid check
        // passes over windows of other processes.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (!map->override_redirect && windowPid(connection, map->window, pidAtom) == uint32_t(pid))
                sample.mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        }
        std::free(event);
    }
    // The wait runs to a fixed point after the start, so memory is read at the same age however
    // fast the window came: with 3 s and a window at 400 ms, about 2.6 s remain. If that point has
    // passed, it returns at once.
    std::this_thread::sleep_until(
        begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.settle)));
    sample.rssMb = rssMb(pid);
    // Must come before `stop`, since the mappings can only be read while the process lives.
    if (smaps) printSmaps(pid, smaps);
    stop(pid);
    fs::remove_all(home);
    return sample;
}

// Takes a copy, so sorting leaves the caller's run order alone. An even count averages the middle
// two: 1, 2, 4 and 10 give 3.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool parse(int argc, char** argv, Options& options) {
    // The defaults follow the executable, not the working directory: from /b/bench/startup_bench
    // they are /b/vermilux and /b/bench_support/startup_bare_window.
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    options.runner = (here.parent_path() / "vermilux").string();
    options.bare = (here.parent_path() / "bench_support" / "startup_bare_window").string();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option that needs a value but stands last matches no branch with `hasValue`, so it
        // ends in the usage text like an unknown one.
        const bool hasValue = i + 1 < argc;
        if (argument == "--runs" && hasValue)
            options.runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--display" && hasValue)
            options.display = argv[++i];
        else if (argument == "--runner" && hasValue)
            options.runner = argv[++i];
        else if (argument == "--bare" && hasValue)
            options.bare = argv[++i];
        else if (argument == "--settle" && hasValue)
            options.settle = std::atof(argv[++i]);
        else if (argument == "--smaps")
            options.smaps = true;
        else {
            std::fprintf(stderr,
                         "usage: startup_bench [--runs N] [--display :N] [--runner PATH] [--bare PATH] "
                         "[--settle SECONDS] [--smaps]\n");
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) return 2;

    // An X server of our own unless one already answers on the display.
    pid_t server = 0;
    // `xcb_connect` returns an object even when it fails, so the error has to be asked for, and a
    // failed connection still has to be disconnected to free it.
    xcb_connection_t* connection = xcb_connect(options.display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        server = fork();
        if (server == 0) {
            std::freopen("/dev/null", "w", stderr);
            execl("/usr/bin/Xvfb", "Xvfb", options.display.c_str(), "-screen", "0", "1920x1080x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Up to 100 tries 50 ms apart give the new server about five seconds to accept clients.
        // Resetting the pointer after each failure is what lets the check below tell that none
        // succeeded.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            connection = xcb_connect(options.display.c_str(), nullptr);
            if (!xcb_connection_has_error(connection)) break;
            xcb_disconnect(connection);
            connection = nullptr;
        }
        if (!connection) {
            std::fprintf(stderr, "no X server on %s\n", options.display.c_str());
            stop(server);
            return 1;
        }
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Substructure events on the root report the mapping of its direct children, which are the
    // top-level windows. This must be selected before the first start, and the flush sends the
    // buffered request.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> runnerMapped, runnerRss, bareMapped, bareRss;
    for (int run = 0; run < options.runs; ++run) {
        // Interleaved, so both see the same load on the machine.
        const bool last = options.smaps && run + 1 == options.runs;
        const Sample bare = start(connection, options.bare, options, last ? "bare window" : nullptr);
        const Sample runner = start(connection, options.runner, options, last ? "runner" : nullptr);
        std::printf("run %d: bare %.0f ms %.1f MB, runner %.0f ms %.1f MB\n", run + 1, bare.mappedMs,
                    bare.rssMb, runner.mappedMs, runner.rssMb);
        // Flushed before the next fork; otherwise the child would inherit this line in its buffer
        // and `freopen` would write it out a second time.
        std::fflush(stdout);
        bareMapped.push_back(bare.mappedMs);
        bareRss.push_back(bare.rssMb);
        runnerMapped.push_back(runner.mappedMs);
        runnerRss.push_back(runner.rssMb);
    }

    // Each figure has its own median, so the four may come from different runs. The ratios divide
    // runner by bare: 600 ms against 400 ms prints 1.50x.
    const double bm = median(bareMapped), rm = median(runnerMapped), br = median(bareRss),
                 rr = median(runnerRss);
    const std::string title = "median of " + std::to_string(options.runs) + " starts";
    std::printf("\n%-28s %10s %10s %8s\n", title.c_str(), "bare", "runner", "ratio");
    std::printf("%-28s %10.0f %10.0f %7.2fx\n", "first mapped window (ms)", bm, rm, rm / bm);
    std::printf("%-28s %10.1f %10.1f %7.2fx\n", "resident after start (MB)", br, rr, rr / br);

    xcb_disconnect(connection);
    // `server` stays 0 when the display already answered, so a server this run did not start is
    // left running.
    if (server > 0) stop(server);
    return 0;
}
