#pragma once

// The UI test host driven from a benchmark: a throwaway folder of its own (data, config, the
// seeded vault, and its HOME in "home"), started over a vault of `keyCount` generated keys, asked
// one line at a time as the tests ask it; it quits and its folder goes when the benchmark lets
// it go.

#include "BenchChild.h"
#include "VaultBenchDocument.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The program built beside the benchmark, or the one `variable` names (another build's, for a
// comparison of two builds on one machine state).
inline std::string program(const char *variable, const char *built)
{
    const char *other = std::getenv(variable);
    return other && *other ? std::string(other) : std::string(built);
}

struct UiHostStart {
    int keyCount = 0;
    // The settings file the host starts with (settings.json's text).
    std::string settings;
    // "NAME=value" entries added to the host's environment.
    std::vector<std::string> environment;
    // Words run in front of the host (a profiler), if any.
    std::vector<std::string> wrap;
    // The application's own arguments (after the host's "--").
    std::vector<std::string> applicationArguments;
    // Fills the host's home (the folder given) before the host starts.
    std::function<void(const std::string &home)> prepareHome;
    // The host logs the moments of an unlock and an approval (the application's timing
    // category) into `UiHost::log`, for moments().
    bool logMoments = false;
};

struct UiHost {
    std::string folder;
    std::string home = folder + "/home";
    std::string log = folder + "/host.log";
    Child child;

    UiHost(const std::string &prefix, const UiHostStart &start) : folder(makeTempFolder(prefix))
    {
        std::system(("mkdir -p '" + home + "' '" + folder + "/config'").c_str());
        if (start.prepareHome)
            start.prepareHome(home);
        QFile seed(QString::fromStdString(folder + "/seed.json"));
        if (!seed.open(QIODevice::WriteOnly) || seed.write(QJsonDocument(VaultBench::document(start.keyCount).toJson()).toJson()) < 0)
            std::abort();
        seed.close();
        std::ofstream(folder + "/config/settings.json") << start.settings;
        std::vector<std::string> command(start.wrap);
        command.insert(command.end(), {program("ROVUDOVA_BENCH_UIHOST", UIHOST_PATH), "--data-dir", folder + "/data", "--config-dir", folder + "/config",
                                       "--approve", "allow", "--seed", folder + "/seed.json"});
        if (!start.applicationArguments.empty()) {
            command.push_back("--");
            command.insert(command.end(), start.applicationArguments.begin(), start.applicationArguments.end());
        }
        std::vector<std::string> environment(start.environment);
        environment.push_back("HOME=" + home);
        if (start.logMoments)
            environment.push_back("QT_LOGGING_RULES=com.zureriziv.rovudova.timing.debug=true");
        child.start(command, environment, true, start.logMoments ? log : std::string());
        // A profiler in front may print before the host does; a host that ends first aborts
        // the read.
        while (child.readLine() != "ready") {
        }
    }
    UiHost(const UiHost &) = delete;
    UiHost &operator=(const UiHost &) = delete;
    ~UiHost()
    {
        child.send("quit");
        child.stop();
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    QJsonObject ask(const std::string &command)
    {
        child.send(command);
        return QJsonDocument::fromJson(QByteArray::fromStdString(child.readLine())).object();
    }
    QJsonObject state() { return ask("state"); }

    // The moments the host logged so far, each step at its latest (milliseconds on the
    // monotonic clock, which is steady_clock here as in the host).
    std::map<std::string, double> moments() const
    {
        std::map<std::string, double> found;
        std::ifstream in(log);
        const std::string marker = "com.zureriziv.rovudova.timing: ";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(marker);
            if (at == std::string::npos)
                continue;
            std::istringstream words(line.substr(at + marker.size()));
            std::string step;
            double milliseconds = 0;
            if (words >> step >> milliseconds)
                found[step] = milliseconds;
        }
        return found;
    }
};

} // namespace bench
