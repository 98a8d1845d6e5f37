#pragma once

#include "Platform/Composer/Composer.h"

#include <QObject>

#include <chrono>

// The freedesktop way: the scheme's handler is asked of `xdg-mime query default
// x-scheme-handler/<scheme>` and the link handed to `xdg-open` as its one argument. Programs run
// directly, never through a shell; neither reads our input.
class XdgComposer final : public QObject, public Composer {
    Q_OBJECT
public:
    struct Options {
        // Found on PATH unless absolute.
        QString mimeProgram = QStringLiteral("xdg-mime");
        QString openProgram = QStringLiteral("xdg-open");
        // Without a desktop environment xdg-open runs the handler itself and ends only with it;
        // still running after this long means the program is up. A failing start ends sooner.
        std::chrono::milliseconds launchGrace{3000};
        // A query that takes longer than this counts as no handler.
        std::chrono::milliseconds queryTimeout{10000};
    };

    XdgComposer() : XdgComposer(Options{}) {}
    explicit XdgComposer(Options options, QObject *parent = nullptr);
    ~XdgComposer() override;

    QCoro::Task<bool> compose(Message message) override;

    // The desktop entry that handles links of `scheme` ("thunderbird.desktop"); empty when none
    // does or the query fails.
    QCoro::Task<QString> handler(QString scheme);

private:
    QCoro::Task<bool> open(QUrl link);

    Options m_options;
};
