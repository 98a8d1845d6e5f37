#pragma once

#include <QObject>

#include <memory>

class OneShotTimer;

// When dates worded from now ("3 minutes ago", "Connected yesterday") are to be worded again
// while they show: once a minute, on a timer that counts through a suspend (the first tick
// after waking comes at once), and whenever the program moves its clock by other means
// (tick()). The screens that show such dates refresh on ticked().
class MinuteTick final : public QObject {
    Q_OBJECT
public:
    explicit MinuteTick(std::unique_ptr<OneShotTimer> timer, QObject *parent = nullptr);
    ~MinuteTick() override;

    // Says a minute passed now, and counts the next one from here.
    void tick();

Q_SIGNALS:
    void ticked();

private:
    std::unique_ptr<OneShotTimer> m_timer;
};
