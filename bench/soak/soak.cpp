// The soak: an hour of scripted use of the application's window (SOAK_MINUTES to change it) on
// the UI test host over a vault of 1,000 keys, and its memory (PSS) at rest after the unlock,
// in the middle and at the end. Goal: at the end within 10% of the memory at rest.
//
// One round of use: the Safety tab with a manual leak scan of a synthetic home of 30 MB (the
// home the host's scanner reads), the settings with the language switched to English and back
// and the colours to dark and back, the vault tab with a key opened in it, the agent and
// teams tabs, a suggestion card. (The rotate sheet and the editor, windows of their own, are
// not in the round yet: the host cannot close them.) The host
// draws offscreen with the software scene graph, as the tests draw (SOAK_BACKEND=default for
// Qt Quick's default renderer, on the display the environment names). SOAK_TRACE=1 prints the
// memory after every step of every round; SOAK_WRAP runs the host under a profiler.

#include "BenchGoals.h"
#include "BenchUiHost.h"
#include "LeakScanHome.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int keyCount = 1000;

double minutesSince(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count() / 60; }

// The proportional set size of a process, in MB.
double pssMegabytes(pid_t pid)
{
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string field;
    long long kilobytes = 0;
    while (rollup >> field) {
        if (field == "Pss:") {
            rollup >> kilobytes;
            break;
        }
    }
    return double(kilobytes) / 1024;
}

struct Host : bench::UiHost {
    Host() : bench::UiHost("bench-soak", start()) {}

    static bench::UiHostStart start()
    {
        bench::UiHostStart start{
            .keyCount = keyCount,
            .settings = R"({"values": {"app.language": {"type": "text", "value": "vi"}, "quickGuideSeen": {"type": "bool", "value": true}}})",
            // The scans' home, written once from a fixed seed.
            .prepareHome =
                [](const std::string &home) {
                    LeakScanBench::Random random(20261218);
                    const std::vector<std::string> values = LeakScanBench::storedValues(random);
                    LeakScanBench::HomeWriter writer(QString::fromStdString(home), random, values);
                    LeakScanBench::writeHome(writer, 30);
                },
        };
        if (qEnvironmentVariable("SOAK_BACKEND") != QLatin1String("default"))
            start.environment = {"QT_QPA_PLATFORM=offscreen", "QT_QUICK_BACKEND=software"};
        // SOAK_WRAP runs the host under a profiler ("heaptrack -o FILE", the program found on
        // PATH or by a path from the working folder); the memory read is then the
        // profiler's process, not the host's.
        for (const QString &word : qEnvironmentVariable("SOAK_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts))
            start.wrap.push_back(word.toStdString());
        return start;
    }

    // Until `holds(state)`, asking again as soon as the host answers; false after a minute.
    template <typename Predicate>
    bool waitFor(Predicate holds)
    {
        const auto start = SteadyClock::now();
        while (minutesSince(start) < 1) {
            if (holds(state()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // A click on the shown item of that name; pressed again while a fade hides it.
    bool click(const std::string &name)
    {
        const bool clicked = waitFor([&](const QJsonObject &) { return ask("click " + name).value(QLatin1String("ok")).toBool(); });
        if (!clicked)
            std::fprintf(stderr, "soak: nothing named %s could be clicked\n", name.c_str());
        return clicked;
    }

    static QString tab(const QJsonObject &state) { return state.value(QLatin1String("tab")).toString(); }
    static QString scanFace(const QJsonObject &state)
    {
        return state.value(QLatin1String("safety")).toObject().value(QLatin1String("scanPanel")).toObject().value(QLatin1String("state")).toString();
    }

    bool showTab(const std::string &name)
    {
        return click("sidebar." + name) && waitFor([&](const QJsonObject &s) { return tab(s) == QString::fromStdString(name); });
    }
};

// One round of scripted use; false, with the step named, when the host stopped doing what it
// is asked.
bool round(Host &host, int number)
{
    // SOAK_TRACE=1 prints the memory after every step: where it grows.
    static const bool trace = qEnvironmentVariableIntValue("SOAK_TRACE") > 0;
    const auto step = [&host, number](const char *what, bool done) {
        if (!done)
            std::fprintf(stderr, "soak: round step failed: %s\n", what);
        else if (trace)
            std::printf("soak: round %d, %s: %.1f MB PSS\n", number + 1, what, pssMegabytes(host.child.pid));
        return done;
    };
    const auto result = [](const QJsonObject &s) { return Host::scanFace(s) == QLatin1String("result"); };
    if (!step("the safety tab", host.showTab("safety")))
        return false;
    if (number == 0) {
        // The Home grant, answered with the synthetic home; it starts the first scan.
        if (!step("the Home grant", host.ask("dialog-answer folder " + host.home).value(QLatin1String("ok")).toBool()
                                        && host.click("safety.grantButton")))
            return false;
    } else if (!step("a manual scan", host.waitFor(result) && host.click("safety.scanButton"))) {
        return false;
    }
    if (!step("the scan's result", host.waitFor(result)) || !step("the settings tab", host.showTab("settings")))
        return false;
    for (const char *segment : {"settings.language.en", "settings.theme.dark", "settings.language.vi", "settings.theme.light"}) {
        // A language switch builds the window anew: the settings are asked for again.
        if (!step(segment, host.showTab("settings") && host.click(segment)))
            return false;
    }
    const std::string key = VaultBench::document(keyCount).items.at(number % keyCount).name.toStdString();
    const auto answered = [&host](const std::string &command) { return host.ask(command).value(QLatin1String("ok")).toBool(); };
    if (!step("the vault tab", host.showTab("vault")) || !step("a key opened", answered("open " + key))
        || !step("the agent and teams tabs", host.showTab("agent") && host.showTab("teams")))
        return false;
    const std::string card = R"(suggest {"text": "export OPENAI_API_KEY=sk-proj-)" + std::to_string(100000 + number)
        + R"(abcdefghijklmnopqrstuvwxyzABCDEFGH", "origin": "clipboard"})";
    host.ask(card);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Fractions too ("0.5"); anything not a positive number keeps the hour.
    bool given = false;
    const double asked = qEnvironmentVariable("SOAK_MINUTES").toDouble(&given);
    const double minutes = given && asked > 0 ? asked : 60;
    Host host;
    if (!host.waitFor([](const QJsonObject &s) {
            return !s.value(QLatin1String("locked")).toBool()
                && s.value(QLatin1String("vault")).toObject().value(QLatin1String("rows")).toArray().size() == keyCount;
        })) {
        std::fprintf(stderr, "FAILED: the host never showed its %d keys\n", keyCount);
        return 1;
    }
    // At rest after the unlock: what the user has with the window open and nothing done yet.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idle = pssMegabytes(host.child.pid);
    std::printf("soak of %.0f minutes over %d keys: at rest after the unlock %.1f MB PSS\n", minutes, keyCount, idle);
    std::fflush(stdout);

    const auto start = SteadyClock::now();
    double middle = 0, peak = idle;
    int rounds = 0;
    while (minutesSince(start) < minutes) {
        if (!round(host, rounds)) {
            std::fprintf(stderr, "FAILED: round %d of the soak did not go through\n", rounds + 1);
            return 1;
        }
        ++rounds;
        const double now = pssMegabytes(host.child.pid);
        peak = std::max(peak, now);
        if (middle == 0 && minutesSince(start) >= minutes / 2) {
            middle = now;
            std::printf("soak: middle, after %d rounds in %.1f minutes: %.1f MB PSS\n", rounds, minutesSince(start), middle);
            std::fflush(stdout);
        }
    }
    // The end at rest, as the start was measured.
    host.ask("resize 1100 800");
    host.showTab("vault");
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double end = pssMegabytes(host.child.pid);
    std::printf("soak: end, after %d rounds in %.1f minutes: %.1f MB PSS (peak %.1f MB)\n", rounds, minutesSince(start), end, peak);
    bench::reportGoal("long session: memory after " + bench::figure(minutes) + " minutes of use against at rest", end / idle, 1.10,
                      "× at rest", bench::GoalKind::atMost,
                      bench::figure(idle) + " MB at rest, " + bench::figure(middle) + " MB in the middle, " + bench::figure(end)
                          + " MB at the end, " + std::to_string(rounds) + " rounds");
    return 0;
}
