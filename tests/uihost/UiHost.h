#pragma once

#include "../XvfbServer.h"

#include "Model/VaultFile.h"
#include "Support/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

// The home a test may empty: only the throwaway one tests/isolated.sh makes (HOME is
// "home" in the sandbox that TMPDIR names); empty anywhere else, the developer's own home
// included.
inline QString throwawayHome()
{
    const QString home = qEnvironmentVariable("HOME");
    const QString sandbox = qEnvironmentVariable("TMPDIR");
    if (qEnvironmentVariableIsEmpty("ROVUDOVA_TEST_RUNNER") || sandbox.isEmpty() || home.isEmpty())
        return {};
    const QString canonical = QDir(home).canonicalPath();
    return !canonical.isEmpty() && canonical == QDir(sandbox + QStringLiteral("/home")).canonicalPath() ? home : QString();
}

// The rows of a screenshot test: columns "theme" and "language", light and dark, Vietnamese
// and English.
inline void addThemeAndLanguageRows()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("language");
    for (const char *theme : {"light", "dark"}) {
        for (const char *language : {"vi", "en"})
            QTest::addRow("%s-%s", theme, language) << QString::fromLatin1(theme) << QString::fromLatin1(language);
    }
}

// The strings of a JSON array in the host's state (names of rows, chips, texts).
inline QStringList jsonStrings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &value : array.toArray())
        out.append(value.toString());
    return out;
}

// For tests that empty HOME between their functions: records a failure and gives nothing unless
// HOME is the throwaway one and the display started.
inline QString startDisplayInThrowawayHome(XvfbServer &x)
{
    const QString home = throwawayHome();
    if (home.isEmpty())
        QTest::qFail("run this test through ctest (tests/isolated.sh): it empties HOME", __FILE__, __LINE__);
    else if (!x.start())
        QTest::qFail(qPrintable(x.error()), __FILE__, __LINE__);
    else
        return home;
    return {};
}

inline bool emptyFolder(const QString &path) { return QDir(path).removeRecursively() && QDir().mkpath(path); }

// One rovudova-uihost on the test's X server, with its data and settings in a folder of its own.
// UIHOST_PATH names the program; ROVUDOVA_PATH, where defined, the application for its later
// starts.
class UiHost {
public:
    struct Options {
        QString approve = QStringLiteral("allow");
        QVariantMap settings;
        std::optional<VaultFile> seed;
        QStringList arguments;
        // Keep what the host writes to standard error for log(), instead of passing it on.
        bool captureLog = false;
        // Set in the host's environment besides the X server's.
        QHash<QString, QString> environment;
        // Runs with the host's data and settings folders before the host starts (binding it to
        // a cloud user).
        std::function<void(const QString &dataDir, const QString &configDir)> prepare;
        // The host's own options besides the folders and the answer ("--browser-bridge", CONFIGHOME).
        QStringList hostArguments;
        // The folders of an earlier host (its root()) instead of new ones: the next start of
        // the application on the same data and settings.
        QString root;
    };

    // A host on the cloud store `store` (ROVUDOVA_CLOUD_DB) in that theme and language, past
    // the quick guide.
    static Options cloudOptions(const QString &store, const QString &theme, const QString &language,
                                std::optional<VaultFile> seed = std::nullopt, QStringList arguments = {})
    {
        const QVariantMap settings{{QStringLiteral("theme"), theme}, {QStringLiteral("app.language"), language},
                                   {QStringLiteral("quickGuideSeen"), true}};
        Options options{QStringLiteral("allow"), settings, std::move(seed), std::move(arguments)};
        options.environment.insert(QStringLiteral("ROVUDOVA_CLOUD_DB"), store);
        return options;
    }

    UiHost(const XvfbServer &x, const Options &options)
        : m_root(options.root.isEmpty() ? m_dir.path() : options.root)
    {
        const QString config = m_root + QStringLiteral("/config");
        {
            UserDefaults defaults(config + QStringLiteral("/settings.json"));
            for (auto it = options.settings.cbegin(); it != options.settings.cend(); ++it)
                defaults.setValue(it.key(), it.value());
        }
        // The data folder is the "Rovudova" folder of dataHome(), where `rovudova` looks for
        // the running instance.
        QStringList arguments{QStringLiteral("--data-dir"), dataHome() + QStringLiteral("/Rovudova"),
                              QStringLiteral("--config-dir"), config, QStringLiteral("--approve"), options.approve};
        if (options.seed) {
            QFile seed(m_root + QStringLiteral("/seed.json"));
            if (seed.open(QIODevice::WriteOnly))
                seed.write(QJsonDocument(options.seed->toJson()).toJson());
            arguments << QStringLiteral("--seed") << seed.fileName();
        }
        arguments << options.hostArguments;
        if (!options.arguments.isEmpty())
            arguments << QStringLiteral("--") << options.arguments;
        if (options.prepare)
            options.prepare(dataHome() + QStringLiteral("/Rovudova"), config);
        // xdotool runs on the same X server.
        m_environment = x.environment();
        QProcessEnvironment environment = x.environment();
        for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        m_process.setProcessEnvironment(environment);
        m_captureLog = options.captureLog;
        m_process.setProcessChannelMode(options.captureLog ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(UIHOST_PATH), arguments);
    }

    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // What the host wrote to standard error so far (with captureLog).
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

    ~UiHost()
    {
        // A test that failed while it drove this host (a wait that timed out, a check of an
        // answer) shows what the host last said, unless a wait explained itself already.
        if (QTest::currentTestFailed() && !m_explained)
            explain(QStringLiteral("was last asked \"%1\" and answered: %2").arg(m_lastCommand, QString::fromUtf8(m_lastAnswer)));
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool waitForReady()
    {
        m_lastCommand = QStringLiteral("(its start)");
        const QByteArray line = readLine();
        if (line == "ready")
            return true;
        if (!line.isEmpty())
            explain(QStringLiteral("said \"%1\" instead of \"ready\"").arg(QString::fromUtf8(line)));
        return false;
    }

    // How the host is, for a failure's message: running, or how it ended.
    QString status() const
    {
        if (m_process.state() != QProcess::NotRunning)
            return QStringLiteral("it runs (pid %1)").arg(m_process.processId());
        if (m_process.error() == QProcess::FailedToStart)
            return QStringLiteral("it did not start: ") + m_process.errorString();
        if (m_process.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("it crashed (signal %1)").arg(m_process.exitCode());
        return QStringLiteral("it ended with status %1").arg(m_process.exitCode());
    }

    // The host's own folder, and XDG_DATA_HOME for the application's later starts (the
    // "share" folder of an install into root()).
    QString root() const { return m_root; }
    QString dataHome() const { return m_root + QStringLiteral("/share"); }

#ifdef ROVUDOVA_PATH
    // A later start of the application, `rovudova ARGUMENTS`, which finds this host as the
    // running instance.
    void startApplication(QProcess &process, const XvfbServer &x, const QStringList &arguments) const
    {
        QProcessEnvironment environment = x.environment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(ROVUDOVA_PATH), arguments);
    }

    // The same, to its end: its exit status.
    int runApplication(const XvfbServer &x, const QStringList &arguments) const
    {
        QProcess process;
        startApplication(process, x, arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
#endif

    QJsonObject ask(const QString &command)
    {
        m_lastCommand = command;
        m_process.write(command.toUtf8() + '\n');
        const QByteArray line = readLine();
        // The one answer that holds a secret (a recovery code) is never kept for a message.
        m_lastAnswer = command.startsWith(QLatin1String("cloud make-code")) ? QByteArray("(not shown)") : line;
        return QJsonDocument::fromJson(line).object();
    }

    // Asks for the state until `condition` holds, or for at most `timeout` ms.
    bool waitFor(const std::function<bool(const QJsonObject &)> &condition, int timeout = 10000)
    {
        return waitForAnswer(QStringLiteral("state"), condition, timeout);
    }

    // Asks `command` until `condition` holds its answer, or for at most `timeout` ms; when it
    // never does, says so with the last answer (the failing check's line tells which wait it was).
    bool waitForAnswer(const QString &command, const std::function<bool(const QJsonObject &)> &condition, int timeout = 10000)
    {
        QJsonObject last;
        if (QTest::qWaitFor([&] { return condition(last = ask(command)); }, timeout))
            return true;
        explain(QStringLiteral("never answered \"%1\" as the test waited for within %2 s; its last answer: %3")
                    .arg(command)
                    .arg(timeout / 1000)
                    .arg(QString::fromUtf8(QJsonDocument(last).toJson(QJsonDocument::Compact))));
        return false;
    }

    // Says on the test's output what went wrong with the host, with how it is and the tail of
    // its log when the test keeps it (captureLog; otherwise its log is in the output already).
    void explain(const QString &what)
    {
        QString message = QStringLiteral("rovudova-uihost ") + what + QStringLiteral("; ") + status();
        if (m_captureLog) {
            const QByteArray tail = log().right(4000);
            message += QStringLiteral("; the end of its log:\n") + QString::fromUtf8(tail);
        }
        qWarning().noquote() << message;
        m_explained = true;
    }

    // xdotool on the host's X server; true when it succeeded.
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(20000))
            return false;
        if (output)
            *output = process.readAllStandardOutput().trimmed();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    // Focuses the main window, found by its title (the process has other windows: the tray's,
    // the panel's), so that keys typed with xdotool go to it; its X id, empty when not found.
    // Both conditions must hold (--all): xdotool's default takes a window of either, and with
    // two hosts on one display that was at times the other host's window.
    QByteArray focusMainWindow() const
    {
        QByteArray window;
        if (!xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                      QString::number(processId()), QStringLiteral("--name"), QStringLiteral("^Rovudova$")},
                     &window))
            return {};
        window = window.split('\n').first();
        if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)}))
            return {};
        return window;
    }

    // Drags the pointer with the left button down from the left edge to the right edge of the
    // visible item of that object name, halfway down, in the main window `window`, as a user
    // selects a line; true once the item has the focus.
    bool dragAcross(const QByteArray &window, const QString &name)
    {
        const QJsonObject item = ask(QStringLiteral("locate ") + name);
        if (item.contains(QLatin1String("error")))
            return false;
        const int y = int(item.value(QLatin1String("y")).toDouble() + item.value(QLatin1String("height")).toDouble() / 2);
        const int left = int(item.value(QLatin1String("x")).toDouble()) + 1;
        const int right = int(item.value(QLatin1String("x")).toDouble() + item.value(QLatin1String("width")).toDouble()) - 2;
        const QString w = QString::fromLatin1(window);
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w, QString::number(left), QString::number(y),
                      QStringLiteral("mousedown"), QStringLiteral("1")}))
            return false;
        for (int step = 1; step <= 4; ++step) {
            if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w,
                          QString::number(left + (right - left) * step / 4), QString::number(y)}))
                return false;
            // Pacing, as a hand moves: not a wait for an event.
            QTest::qWait(50);
        }
        return xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && waitForFocus(name);
    }

    // Clicks into the item of that object name (as `locate` finds it), 20 pixels in and
    // halfway down, in the main window `window`, and waits until it has the focus; false when
    // it is not on screen or never takes the focus.
    bool clickInto(const QByteArray &window, const QString &name)
    {
        const QJsonObject item = ask(QStringLiteral("locate ") + name);
        if (item.contains(QLatin1String("error")))
            return false;
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::fromLatin1(window),
                      QString::number(int(item.value(QLatin1String("x")).toDouble() + 20)),
                      QString::number(int(item.value(QLatin1String("y")).toDouble() + item.value(QLatin1String("height")).toDouble() / 2)),
                      QStringLiteral("click"), QStringLiteral("1")}))
            return false;
        // The click reaches the application in its own time.
        return waitForFocus(name);
    }

    // Until nothing in the window moves (the host's `settle`): a transition that brings a
    // button in has ended before it is clicked. False, with what still moves as the answer
    // a failure shows, when that does not come.
    bool settle() { return ask(QStringLiteral("settle")).value(QLatin1String("ok")).toBool(); }

    // Until the host handled every X event sent to it so far (pointer and key input xdotool
    // made, once xdotool has ended) and what they set off (the host's `xsync`): an input that
    // did nothing by then does nothing.
    bool xsync() { return ask(QStringLiteral("xsync")).value(QLatin1String("ok")).toBool(); }

    // Until the visible item of that object name has the focus.
    bool waitForFocus(const QString &name)
    {
        if (waitForAnswer(QStringLiteral("locate ") + name,
                          [](const QJsonObject &item) { return item.value(QLatin1String("focused")).toBool(); }))
            return true;
        explain(QStringLiteral("has not the focus in \"%1\"; the X server's focus is on %2").arg(name, xFocus()));
        return false;
    }

    // Which window the X server gives the keyboard to, by id, title and process, to tell whether
    // another window took it.
    QString xFocus() const
    {
        QByteArray window, name, pid;
        if (!xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &window))
            return QStringLiteral("no window (xdotool could not tell)");
        xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(window)}, &name);
        xdotool({QStringLiteral("getwindowpid"), QString::fromLatin1(window)}, &pid);
        return QStringLiteral("window %1 \"%2\" of process %3 (this host is %4)")
            .arg(QString::fromLatin1(window), QString::fromUtf8(name), pid.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(pid))
            .arg(processId());
    }

    // Until the host has ended by itself (the user quit it); false when it still runs.
    bool waitForExit(int timeout = 10000)
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeout);
    }

    int quit()
    {
        ask(QStringLiteral("quit"));
        m_process.waitForFinished(10000);
        return m_process.exitCode();
    }

private:
    QByteArray readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000)) {
                explain(QStringLiteral("gave no answer to \"%1\"").arg(m_lastCommand)
                        + (m_process.state() == QProcess::Running ? QStringLiteral(" within 30 s") : QString()));
                return {};
            }
        }
        return m_process.readLine().trimmed();
    }

    QTemporaryDir m_dir;
    QString m_root;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_log;
    bool m_captureLog = false;
    // The last command asked and its answer, for a failure's message.
    QString m_lastCommand;
    QByteArray m_lastAnswer;
    bool m_explained = false;
};

#ifdef UISHOTS_DIR
#include <QImage>

// The host's window as UISHOTS_DIR/<name>-<theme>-<language>.png, for a person to look at.
inline void takeShot(UiHost &host, const QString &name, const QString &theme, const QString &language)
{
    QVERIFY(QDir().mkpath(QStringLiteral(UISHOTS_DIR)));
    const QString file = QStringLiteral(UISHOTS_DIR "/%1-%2-%3.png").arg(name, theme, language);
    QFile::remove(file);
    QCOMPARE(host.ask(QStringLiteral("shot ") + file).value(QLatin1String("ok")).toBool(), true);
    QVERIFY(!QImage(file).isNull());
}
#endif
