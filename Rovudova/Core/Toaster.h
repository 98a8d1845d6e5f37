#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>

class OneShotTimer;

// One toast: identity, the text as shown and a symbol name.
struct Toast {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(bool danger READ isDanger CONSTANT)
public:
    QUuid id;
    QString text;
    QString icon;
    bool isNull() const { return id.isNull(); }
    // Icons that speak of a failure are drawn in the danger colour, others in the success one.
    static bool isDangerIcon(const QString &icon);
    bool isDanger() const { return isDangerIcon(icon); }
    friend bool operator==(const Toast &, const Toast &) = default;
};

// A transient message with an icon over the main window. One toast at a time: a newer one
// replaces the older at once, and each disappears `lifetime` (2.4 s) after its own show(), on a
// one-shot timer (a test's moves by hand).
class Toaster final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Toast current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ isShowing NOTIFY currentChanged)
public:
    static constexpr std::chrono::milliseconds defaultLifetime{2400};

    explicit Toaster(std::chrono::milliseconds lifetime = defaultLifetime, QObject *parent = nullptr);
    Toaster(std::unique_ptr<OneShotTimer> timer, std::chrono::milliseconds lifetime, QObject *parent = nullptr);
    ~Toaster() override;

    // `text` is shown as given (callers look it up in the chosen language); `icon` is a
    // symbol name. Returns at once.
    Q_INVOKABLE void show(const QString &text, const QString &icon);

    Toast current() const { return m_current; }
    bool isShowing() const { return !m_current.isNull(); }

    static bool isDangerIcon(const QString &icon) { return Toast::isDangerIcon(icon); }
    // The same rule for QML, which calls no static functions.
    Q_INVOKABLE bool dangerIcon(const QString &icon) const { return Toast::isDangerIcon(icon); }

Q_SIGNALS:
    void currentChanged();

private:
    std::chrono::milliseconds m_lifetime;
    // The current toast's lifetime: started again by each show().
    std::unique_ptr<OneShotTimer> m_timer;
    Toast m_current;
};
