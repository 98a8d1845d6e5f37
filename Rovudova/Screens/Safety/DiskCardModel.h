#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class DiskMonitor;
class LanguageSwitcher;
struct AppServices;

// The Safety tab's disk card: how full the home file system is, read from the disk monitor
// at every change, and its warning face while the disk is low. Made afresh with the card, so
// the monitor is read again each time the Safety tab shows.
class DiskCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("testStateName", "safety.disk")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "Còn <free>".
    Q_PROPERTY(QString freeText READ freeText NOTIFY changed)
    Q_PROPERTY(bool low READ low NOTIFY changed)
    // A CYCardStyle: Sand while low, else Surface.
    Q_PROPERTY(int cardStyle READ cardStyle NOTIFY changed)
    // A CYPillButtonStyle for "Dọn dẹp…": Primary while low, else Outline.
    Q_PROPERTY(int buttonKind READ buttonKind NOTIFY changed)
    // 1 − available / total, not clamped; 0 without a capacity.
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY changed)
    // The width of the bar as drawn, and of its used part.
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(double usedWidth READ usedWidth NOTIFY changed)
public:
    // The used part is never narrower than this, so an empty disk still shows a mark.
    static constexpr double minimumUsedWidth = 8;

    explicit DiskCardModel(QObject *parent = nullptr);
    DiskCardModel(AppServices &services, QObject *parent = nullptr);
    // Refreshes `monitor` once; none: no reading and nothing refreshed. The texts follow
    // `language`'s switches; none: they do not.
    DiskCardModel(DiskMonitor *monitor, LanguageSwitcher *language = nullptr, QObject *parent = nullptr);

    QString title() const;
    QString freeText() const;
    bool low() const;
    int cardStyle() const;
    int buttonKind() const;
    double usedFraction() const;

    // The used part of a bar `barWidth` wide: the fraction of it, at least the minimum, at
    // most the whole bar.
    static double usedWidth(double fraction, double barWidth);
    double barWidth() const { return m_barWidth; }
    void setBarWidth(double width);
    double usedWidth() const { return usedWidth(usedFraction(), m_barWidth); }

    // What the UI test host reports: title, free text, low, fraction.
    Q_INVOKABLE QVariantMap testState() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<DiskMonitor> m_monitor;
    double m_barWidth = 0;
};
