#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class Clock;
class QPainter;

// The radar's layers as pure functions of the time t (seconds since 1 January 2001), the
// progress, the size and the two flags. Angles of the sweep in degrees, clockwise from the
// right; blip angles in radians, clockwise on screen (y down).
namespace RadarLayers {

constexpr double referenceDateOffset = 978307200.0;

// The colour of everything but the track and the disc: danger only at rest with an alert.
QColor tint(bool scanning, bool alert, const QColor &mint, const QColor &danger);
// Scale of the ring i (1…3) of the full size.
double ringScale(int i);
// The sweep's turn: one turn in 1.8 s.
double sweepAngle(double t);

struct Pulse {
    double phase = 0;
    double opacity = 0;
    double scale = 0;
};
// The pulse ring i (0, 1).
Pulse pulse(int i, double t);

struct Blip {
    double angle = 0;
    double radius = 0;
    double opacity = 0;
    // From the centre.
    QPointF offset;
};
// The blip i (0…3): jumps every 1.2 s and fades out in between.
Blip blip(int i, double t, double size);

// The arc's trim: at least a dot.
double arcEnd(double progress);

} // namespace RadarLayers

// What one frame of the radar shows.
struct RadarFrame {
    double t = 0;
    double progress = 0;
    double size = 118;
    bool scanning = false;
    bool alert = false;
    double devicePixelRatio = 1;
    QColor mint;
    QColor danger;
    QColor softFill;
};

// Paints the radar's frames with QPainter. What does not move is kept as images: the rings
// and crosshair, the sweep's gradient disc (drawn turned), and the track, arc and inner disc,
// which are painted again only when the progress, a colour or the size changes. The pulses
// and blips are drawn pixel by pixel into one kept image: a frame allocates nothing.
class RadarPainter {
public:
    void paint(QPainter &painter, const RadarFrame &frame);
    // Everything drawn afresh, nothing kept (the benchmark's measure of what the cache saves).
    static void paintUncached(QPainter &painter, const RadarFrame &frame);

private:
    struct Key {
        double size = 0;
        double dpr = 0;
        QRgb tint = 0;
        QRgb softFill = 0;
        bool scanning = false;
        double progress = -1;
        bool operator==(const Key &) const = default;
    };
    QImage m_back;
    Key m_backKey;
    QImage m_sweep;
    Key m_sweepKey;
    QImage m_front;
    Key m_frontKey;
    // The pulses and blips of the frame, drawn over again each time into the same image.
    QImage m_moving;
};

// The radar of the leak-scan panel: rings, crosshair, and while a manual run goes the sweep,
// two pulse rings and four blips, then the track, the progress arc and the inner disc. The
// number, "%" and the rest symbol are QML over it. It paints only when asked: `advance()`
// (a FrameAnimation while scanning) moves t, a change of a property repaints once.
class ScanRadar : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning NOTIFY scanningChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool alert READ alert WRITE setAlert NOTIFY alertChanged)
    Q_PROPERTY(QColor mint READ mint WRITE setMint NOTIFY colorsChanged)
    Q_PROPERTY(QColor danger READ danger WRITE setDanger NOTIFY colorsChanged)
    Q_PROPERTY(QColor softFill READ softFill WRITE setSoftFill NOTIFY colorsChanged)
    // Frames painted so far (tests).
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
    // t of the last frame.
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    explicit ScanRadar(QQuickItem *parent = nullptr);

    // The clock t is read from; none: the system's. Not owned.
    static void setClock(const Clock *clock);

    bool scanning() const { return m_scanning; }
    void setScanning(bool scanning);
    double progress() const { return m_progress; }
    void setProgress(double progress);
    bool alert() const { return m_alert; }
    void setAlert(bool alert);
    QColor mint() const { return m_mint; }
    void setMint(const QColor &color);
    QColor danger() const { return m_danger; }
    void setDanger(const QColor &color);
    QColor softFill() const { return m_softFill; }
    void setSoftFill(const QColor &color);
    int paintCount() const { return m_paintCount; }
    double time() const { return m_t; }

    // A frame of the animation: t from the clock, repainted at most 60 times a second.
    Q_INVOKABLE void advance();

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void scanningChanged();
    void progressChanged();
    void alertChanged();
    void colorsChanged();
    void painted();
    void timeChanged();

private:
    double now() const;
    void setColor(QColor &slot, const QColor &color);

    bool m_scanning = false;
    double m_progress = 0;
    bool m_alert = false;
    QColor m_mint{79, 209, 165};
    QColor m_danger{255, 107, 107};
    QColor m_softFill{220, 237, 231};
    double m_t = 0;
    int m_paintCount = 0;
    RadarPainter m_painter;
};
