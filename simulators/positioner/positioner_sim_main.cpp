// positioner-sim: a positioner on a pseudo-terminal.
//   positioner-sim [--link PATH] [--speed DEG_PER_S] [--azimuth A] [--elevation E] [--fault NAME]
//                  [--noise MS] [--commands]
// Prints the slave path on its first line, then one line per event. With --commands it reads
// commands from standard input: "fault NAME", "speed V", "position A E", "noise MS" (an ETX on
// the line every MS milliseconds, 0 none), "close" (the line goes dead, as an unplugged
// adapter), "open" (a new line behind the same link), "quit". Each command answers with a line
// once done.
// Faults: none nak silence split double escape garbage short drop dropbyte.

#include "simulators/positioner/pty_positioner.h"
#include "platform/console_request.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <pthread.h>
#include <unistd.h>

namespace {
std::mutex g_out;
void Say(const std::string& line)
{
    std::lock_guard lock(g_out);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
const char kUsage[] =
    "Usage: positioner-sim [--link PATH] [--speed DEG_PER_S] [--azimuth A] [--elevation E]\n"
    "                      [--fault none|nak|silence|split|double|escape|garbage|short|drop|dropbyte]\n"
    "                      [--noise MS] [--commands]\n"
    "       positioner-sim --help | --version\n"
    "\n"
    "A simulated positioner on a pseudo-terminal: prints the terminal's path on its first line,\n"
    "then one line per event, until SIGINT or SIGTERM.\n"
    "\n"
    "  --link PATH        makes PATH a symbolic link to the terminal\n"
    "  --speed DEG_PER_S  how fast it turns (20 by default)\n"
    "  --azimuth A, --elevation E\n"
    "                     where it points at the start (degrees)\n"
    "  --fault NAME       answers with that fault\n"
    "  --noise MS         an ETX on the line every MS milliseconds (0: none)\n"
    "  --commands         reads commands from standard input: fault NAME, speed V, position A E,\n"
    "                     noise MS, close, open, quit\n"
    "  --help             prints this text\n"
    "  --version          prints the version\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (AnswerConsoleRequest(argc, argv, "positioner-sim", kUsage, std::cout)) return 0;
    std::string link;
    double speed = 20.0, azimuth = 0.0, elevation = 0.0;
    int noise = 0;
    SimFault fault = SimFault::None;
    bool commands = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--commands") {
            commands = true;
        } else if (a == "--link" && (v = next())) {
            link = v;
        } else if (a == "--speed" && (v = next())) {
            speed = std::atof(v);
        } else if (a == "--azimuth" && (v = next())) {
            azimuth = std::atof(v);
        } else if (a == "--elevation" && (v = next())) {
            elevation = std::atof(v);
        } else if (a == "--noise" && (v = next())) {
            noise = std::atoi(v);
        } else if (a == "--fault" && (v = next())) {
            if (!ParseSimFault(v, fault)) return Usage();
        } else {
            return Usage();
        }
    }

    CPtyPositioner sim;
    std::string error;
    if (!sim.Open(link, &error)) {
        std::fprintf(stderr, "positioner-sim: %s\n", error.c_str());
        return 1;
    }
    sim.SetSpeed(speed);
    sim.SetPosition(azimuth, elevation);
    sim.SetFault(fault);
    sim.SetTerminatorNoise(noise);
    sim.onEvent = Say;
    Say(sim.SlavePath());

    // SIGINT and SIGTERM end the program through sigwait, so the link is removed.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    sim.Start();

    if (commands) {
        std::thread([&sim] {
            std::string line;
            while (std::getline(std::cin, line)) {
                std::istringstream in(line);
                std::string word;
                in >> word;
                SimFault f;
                std::string name;
                double x = 0, y = 0;
                int ms = 0;
                std::string error;
                if (word == "fault" && (in >> name) && ParseSimFault(name, f)) {
                    sim.SetFault(f);
                    Say("fault " + name);
                } else if (word == "speed" && (in >> x)) {
                    sim.SetSpeed(x);
                    Say("speed set");
                } else if (word == "position" && (in >> x >> y)) {
                    sim.SetPosition(x, y);
                    Say("position set");
                } else if (word == "noise" && (in >> ms)) {
                    sim.SetTerminatorNoise(ms);
                    Say("noise " + std::to_string(ms));
                } else if (word == "close") {
                    sim.HangUp();
                    Say("close");
                } else if (word == "open") {
                    if (sim.IsLineOpen()) Say("open refused: the line is open already");
                    else if (sim.Reopen(&error)) Say("open");
                    else Say("open failed: " + error);
                } else if (word == "quit") {
                    break;
                } else if (!word.empty()) {
                    Say("unknown command: " + line);
                }
            }
            kill(getpid(), SIGTERM); // end of commands ends the program
        }).detach();
    }
    int sig = 0;
    sigwait(&set, &sig);
    sim.Stop();
    return 0;
}
