#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

// xclip as the other program on the CLIPBOARD selection of a test's X server (XvfbServer.h).
// Every wait turns the event loop: the test's own process may be the one that answers
// xclip's requests for what it copied.
namespace XClip {

struct Output {
    int exitCode = -1;
    QByteArray text;
};

// Runs xclip with `arguments` after "-selection SELECTION"; exit code -1 when it hangs.
inline Output runOn(const QString &selection, const QStringList &arguments,
                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xclip"), QStringList{QStringLiteral("-selection"), selection} + arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::seconds(20), &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Runs xclip with `arguments` on the CLIPBOARD selection.
inline Output run(const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    return runOn(QStringLiteral("clipboard"), arguments, environment);
}

// What another program gets when it pastes (in the type `type`, when given); none when
// nothing is on the clipboard.
inline std::optional<QByteArray> pasted(const QString &type = {},
                                        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QStringList arguments{QStringLiteral("-o")};
    if (!type.isEmpty())
        arguments << QStringLiteral("-t") << type;
    const Output out = run(arguments, environment);
    return out.exitCode == 0 ? std::optional<QByteArray>(out.text) : std::nullopt;
}

// What another program reads from the PRIMARY selection (empty when nothing is there).
inline QByteArray primarySelection(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    return runOn(QStringLiteral("primary"), {QStringLiteral("-o")}, environment).text;
}

// Another program puts `text` in the PRIMARY selection; xclip holds it until another takes it.
inline bool offerPrimarySelection(const QByteArray &text,
                                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("primary"), QStringLiteral("-i")});
    process.write(text);
    process.closeWriteChannel();
    return process.waitForFinished(20000);
}

// The types the content on the clipboard is offered in.
inline QList<QByteArray> targets()
{
    return run({QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("TARGETS")}).text.split('\n');
}

// Another program copies `text` (as `type`, when given) and holds the clipboard until
// another copy takes it or the object goes.
class Copy {
public:
    explicit Copy(const QByteArray &text, const QString &type = {},
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                              QStringLiteral("-quiet")};
        if (!type.isEmpty())
            arguments << QStringLiteral("-t") << type;
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("xclip"), arguments);
        m_process.write(text);
        m_process.closeWriteChannel();
    }
    ~Copy()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;

private:
    QProcess m_process;
};

} // namespace XClip
