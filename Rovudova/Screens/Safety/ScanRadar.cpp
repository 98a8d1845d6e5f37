/*
 * Draws the round scan dial: rings and a cross at the back, a turning sweep with pulses and blips
 * while scanning, and the progress arc with the centre disc in front. The RadarLayers functions
 * compute positions and opacities from the time alone, so the same time gives the same picture.
 * RadarPainter keeps the slow-changing layers as images, each with a key of the inputs it depends
 * on, and redraws one when its key differs; the pulses and blips are drawn anew each frame. The
 * ScanRadar item holds the inputs, moves the time on in advance() and gathers both into a
 * RadarFrame for the painter.
 */
#include "Screens/Safety/ScanRadar.h"

#include "Support/Clock.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace RadarLayers {

namespace {
// Uses floor, not a cast, so a negative time also lands in 0 to 1: -0.25 gives 0.75.
double fraction(double x) { return x - std::floor(x); }
} // namespace

// Danger shows once a scan is over; while one runs, the dial stays mint even if an alert is set.
QColor tint(bool scanning, bool alert, const QColor &mint, const QColor &danger)
{
    return alert && !scanning ? danger : mint;
}

// For rings 1, 2 and 3 this gives about 0.29, 0.59 and 0.88 of the dial's radius.
double ringScale(int i) { return i / 3.4; }

// 200 degrees a second make a full turn in 1.8 seconds, the same period as a pulse.
double sweepAngle(double t) { return std::fmod(200.0 * t, 360.0); }

Pulse pulse(int i, double t)
{
    Pulse p;
    // The second pulse runs half a period behind the first. At t = 0, pulse 0 has opacity 0.5 and
    // scale 0.42, and pulse 1 has 0.25 and 0.67. Opacity reaches 0 as the scale nears 0.92, so the
    // jump back to the small circle is not seen.
    p.phase = fraction(i * 0.5 + t / 1.8);
    p.opacity = (1 - p.phase) * 0.5;
    p.scale = p.phase * 0.5 + 0.42;
    return p;
}

Blip blip(int i, double t, double size)
{
    // The whole part of k picks the place and its fraction the fading, so a blip moves just when
    // it has faded out. At t = 3, k is 2.5: blip 1 sits at 2 * 0.9 + 1.7 = 3.5 radians with
    // opacity 0.5.
    const double k = t / 1.2;
    Blip b;
    b.angle = std::floor(k) * 0.9 + i * 1.7;
    b.radius = ((i % 3) * 0.06 + 0.22) * size;
    b.opacity = 1 - fraction(k);
    b.offset = QPointF(b.radius * std::cos(b.angle), b.radius * std::sin(b.angle));
    return b;
}

// Keeps a tiny arc at zero progress, so the round pen cap still draws a dot at the top.
double arcEnd(double progress) { return std::max(progress, 0.001); }

} // namespace RadarLayers

namespace {

QColor withAlpha(QColor color, double alpha)
{
    // Multiplies instead of replacing, so a colour that is already translucent stays in
    // proportion.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QImage canvas(double size, double dpr)
{
    // Rounded up so the last partial pixel fits: 100.5 at a ratio of 1.5 is 150.75, so 151 pixels.
    // With the ratio set on the image, callers go on painting in item units.
    const int pixels = int(std::ceil(size * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    return image;
}

// A circle of the frame scaled about its centre, stroked.
void strokeCircle(QPainter &p, double size, double scale, const QColor &color, double width)
{
    p.setPen(QPen(color, width));
    p.setBrush(Qt::NoBrush);
    const double r = size / 2 * scale;
    p.drawEllipse(QPointF(size / 2, size / 2), r, r);
}

void paintBack(QPainter &p, const RadarFrame &f, const QColor &c)
{
    const double s = f.size;
    for (int i = 1; i <= 3; ++i)
        strokeCircle(p, s, RadarLayers::ringScale(i), withAlpha(c, 0.28), 1);
    p.setPen(QPen(withAlpha(c, 0.18), 1));
    p.drawLine(QPointF(0.5 * s, 0.08 * s), QPointF(0.5 * s, 0.92 * s));
    p.drawLine(QPointF(0.08 * s, 0.5 * s), QPointF(0.92 * s, 0.5 * s));
}

// The sweep's disc with its bright edge along the right-hand radius and the light fading
// behind it, counter-clockwise: turned clockwise, the edge leads.
void paintSweepDisc(QPainter &p, double diameter, const QColor &c)
{
    const QPointF centre(diameter / 2, diameter / 2);
    QConicalGradient gradient(centre, 0);
    // Stops run counter-clockwise from three o'clock. The light fades over the upper half and is
    // gone at nine o'clock; keeping the rest transparent up to stop 1 leaves a hard edge where it
    // meets stop 0.
    gradient.setColorAt(0, withAlpha(c, 0.5));
    gradient.setColorAt(0.5, withAlpha(c, 0));
    gradient.setColorAt(1, withAlpha(c, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

// An antialiased circle band drawn over `image` (premultiplied, device pixels): the pixels
// between `inner` and `outer` from the centre, `inner` < 0 for a disc, each covered by the
// share of it inside the band (a pixel-wide ramp at each edge), in `colour` at `opacity`.
// The moving layer changes at every frame, and QPainter's general path filling of its two
// stroked rings was most of a frame's cost; a band needs only its own pixels.
void fillBand(QImage &image, QPointF centre, double inner, double outer, QRgb colour, double opacity)
{
    if (outer <= 0 || opacity <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    // Half a pixel is added on both sides to make room for the ramps: beyond reach, or within
    // hollow, a pixel's cover is 0 and it need not be visited.
    const double reach = outer + 0.5;
    const double hollow = inner - 0.5;
    const int top = std::max(0, int(std::floor(centre.y() - reach)));
    const int bottom = std::min(height - 1, int(std::ceil(centre.y() + reach)));
    const double alpha = std::clamp(opacity, 0.0, 1.0) * qAlpha(colour);
    for (int y = top; y <= bottom; ++y) {
        const double dy = y + 0.5 - centre.y();
        if (std::abs(dy) > reach)
            continue;
        const double across = std::sqrt(reach * reach - dy * dy);
        // Inside the hollow a row has two runs, left and right of it.
        const double gap = hollow > 0 && std::abs(dy) < hollow ? std::sqrt(hollow * hollow - dy * dy) : -1;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const auto run = [&](double from, double to) {
            // Pixel x has its centre at x + 0.5, hence the 0.5 taken off. Floor and ceil may take
            // in one pixel too many at the ends, which the cover test drops, and the bounds keep
            // the run inside the image.
            const int first = std::max(0, int(std::floor(centre.x() + from - 0.5)));
            const int last = std::min(width - 1, int(std::ceil(centre.x() + to - 0.5)));
            for (int x = first; x <= last; ++x) {
                const double dx = x + 0.5 - centre.x();
                const double d = std::sqrt(dx * dx + dy * dy);
                // The distance to the nearer edge, positive inside the band; a disc has just the
                // outer one. A pixel centred on the edge gets cover 0.5, one half a pixel further
                // in gets 1, and one half a pixel outside gets 0.
                const double edge = inner < 0 ? outer - d : std::min(d - inner, outer - d);
                const double cover = std::clamp(edge + 0.5, 0.0, 1.0);
                if (cover <= 0)
                    continue;
                const uint a = uint(alpha * cover + 0.5);
                if (a == 0)
                    continue;
                const QRgb source = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(a)));
                const QRgb below = line[x];
                // Source-over on premultiplied values; adding 127 rounds the division by 255. A
                // source channel is at most a and what is kept from below at most 255 - a, so the
                // sum cannot pass 255.
                const uint keep = 255 - a;
                const auto over = [keep](uint s, uint b) { return s + (b * keep + 127) / 255; };
                line[x] = qRgba(int(over(qRed(source), qRed(below))), int(over(qGreen(source), qGreen(below))),
                                int(over(qBlue(source), qBlue(below))), int(over(qAlpha(source), qAlpha(below))));
            }
        };
        // The -1 marks a row that does not cross the hollow and is filled in one run.
        if (gap < 0) {
            run(-across, across);
        } else {
            run(-across, -gap);
            run(gap, across);
        }
    }
}

// The pulses and the blips, drawn into `scratch` (the frame's size in device pixels, kept
// between frames so a frame allocates nothing) and then over the painter.
void paintMoving(QPainter &p, const RadarFrame &f, const QColor &c, QImage &scratch)
{
    const double s = f.size;
    const double dpr = f.devicePixelRatio;
    const int pixels = int(std::ceil(s * dpr));
    // A null image has width 0 and so is allocated here, which covers the first frame and the
    // empty image paintUncached() passes in.
    if (scratch.width() != pixels || scratch.height() != pixels || scratch.format() != QImage::Format_ARGB32_Premultiplied)
        scratch = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(dpr);
    // The image still holds the previous frame, or undefined pixels when new; without clearing,
    // the pulses would leave trails.
    scratch.fill(Qt::transparent);
    // fillBand() writes pixels directly and ignores the image's ratio, so centre, radii and
    // offsets are all multiplied by it here.
    const QPointF centre(s / 2 * dpr, s / 2 * dpr);
    const QRgb colour = c.rgba();
    for (int i = 0; i < 2; ++i) {
        const RadarLayers::Pulse pulse = RadarLayers::pulse(i, f.t);
        // A pen of 2 centred on the circle.
        const double r = s / 2 * pulse.scale * dpr;
        // One item unit to each side of the circle. With size 200, ratio 2 and phase 0, r is 100 *
        // 0.42 * 2 = 84 and the band runs from 82 to 86 pixels.
        fillBand(scratch, centre, r - dpr, r + dpr, colour, pulse.opacity);
    }
    for (int i = 0; i < 4; ++i) {
        const RadarLayers::Blip blip = RadarLayers::blip(i, f.t, s);
        fillBand(scratch, centre + blip.offset * dpr, -1, 2.5 * dpr, colour, blip.opacity);
    }
    // The target is the pixel count divided by the ratio, not the item size, so that a rounded-up
    // image is not squeezed and its pixels stay the size of device pixels.
    p.drawImage(QRectF(0, 0, pixels / dpr, pixels / dpr), scratch);
}

void paintFront(QPainter &p, const RadarFrame &f, const QColor &c)
{
    const double s = f.size;
    const double r = s / 2 * 0.96;
    const QPointF centre(s / 2, s / 2);
    strokeCircle(p, s, 0.96, f.softFill, 6);

    QPainterPath arc;
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(box, 90);
    // Qt counts angles counter-clockwise from three o'clock, so 90 starts at the top and the
    // negative sweep runs clockwise: progress 0.25 ends at three o'clock. Progress above 1 is held
    // at a full circle.
    arc.arcTo(box, 90, -360.0 * std::min(RadarLayers::arcEnd(f.progress), 1.0));
    p.setBrush(Qt::NoBrush);
    if (f.scanning) {
        // The glow (a shadow of the tint at 0.6, radius 6): a few wider strokes, fainter
        // outwards, under the arc.
        const double widths[] = {18, 13, 9};
        const double alphas[] = {0.6 * 0.13, 0.6 * 0.22, 0.6 * 0.35};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(withAlpha(c, alphas[i]), widths[i], Qt::SolidLine, Qt::RoundCap));
            p.drawPath(arc);
        }
    }
    p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);

    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(f.softFill, 0.6));
    p.drawEllipse(centre, s / 4, s / 4);
}

void drawSweep(QPainter &p, const RadarFrame &f, const QImage &disc)
{
    // The disc ends at 0.88 of the dial, about where the outermost ring lies. The origin is moved
    // to the dial's centre first so that the rotation turns the disc in place.
    const double d = f.size * 0.88;
    // Only the transform changes: kept and put back as a value (save() allocates a state).
    const QTransform before = p.transform();
    p.translate(f.size / 2, f.size / 2);
    p.rotate(RadarLayers::sweepAngle(f.t));
    p.drawImage(QRectF(-d / 2, -d / 2, d, d), disc);
    p.setTransform(before);
}

} // namespace

void RadarPainter::paint(QPainter &painter, const RadarFrame &f)
{
    const QColor c = RadarLayers::tint(f.scanning, f.alert, f.mint, f.danger);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Soft fill, scanning and progress get fixed values because the back does not depend on them;
    // real ones would redraw it for nothing.
    const Key back{f.size, f.devicePixelRatio, c.rgba(), 0, false, -1};
    if (m_back.isNull() || !(m_backKey == back)) {
        m_back = canvas(f.size, f.devicePixelRatio);
        QPainter p(&m_back);
        p.setRenderHint(QPainter::Antialiasing);
        paintBack(p, f, c);
        m_backKey = back;
    }
    painter.drawImage(QRectF(0, 0, f.size, f.size), m_back);

    if (f.scanning) {
        // It compares with the same values as the back but remembers its own key: the colour or
        // size may change while no scan runs, and the sweep image must then still count as stale.
        if (m_sweep.isNull() || !(m_sweepKey == back)) {
            m_sweep = canvas(f.size * 0.88, f.devicePixelRatio);
            QPainter p(&m_sweep);
            p.setRenderHint(QPainter::Antialiasing);
            paintSweepDisc(p, f.size * 0.88, c);
            m_sweepKey = back;
        }
        drawSweep(painter, f, m_sweep);
        paintMoving(painter, f, c, m_moving);
    }

    // Progress is part of this key, so each step redraws the arc once, while frames where just the
    // time moved reuse the image. Scanning is included because it adds the glow.
    const Key front{f.size, f.devicePixelRatio, c.rgba(), f.softFill.rgba(), f.scanning, f.progress};
    if (m_front.isNull() || !(m_frontKey == front)) {
        m_front = canvas(f.size, f.devicePixelRatio);
        QPainter p(&m_front);
        p.setRenderHint(QPainter::Antialiasing);
        paintFront(p, f, c);
        m_frontKey = front;
    }
    painter.drawImage(QRectF(0, 0, f.size, f.size), m_front);
}

// Paints the same layers in the same order as paint() but straight onto the painter, without
// keeping images between calls; the scratch image is local.
void RadarPainter::paintUncached(QPainter &painter, const RadarFrame &f)
{
    const QColor c = RadarLayers::tint(f.scanning, f.alert, f.mint, f.danger);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBack(painter, f, c);
    if (f.scanning) {
        painter.save();
        const double d = f.size * 0.88;
        painter.translate(f.size / 2, f.size / 2);
        painter.rotate(RadarLayers::sweepAngle(f.t));
        // paintSweepDisc() centres its disc at (d / 2, d / 2), so the origin moves back by that
        // much after the rotation to put the pivot at the dial's centre.
        painter.translate(-d / 2, -d / 2);
        paintSweepDisc(painter, d, c);
        painter.restore();
        QImage scratch;
        paintMoving(painter, f, c, scratch);
    }
    paintFront(painter, f, c);
}

// -- the item ----------------------------------------------------------------------------------

namespace {
// One pointer shared by all radars and not owned, so a clock set here must live as long as they
// use it; null means the system clock.
const Clock *radarClock = nullptr;
} // namespace

ScanRadar::ScanRadar(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_t = now();
}

void ScanRadar::setClock(const Clock *clock) { radarClock = clock; }

double ScanRadar::now() const
{
    const Clock &clock = radarClock ? *radarClock : Clock::system();
    // Milliseconds become seconds, counted from a fixed reference date and not from the start of
    // the scan, so radars reading the same clock show the same phase.
    return double(clock.now().toMSecsSinceEpoch()) / 1000.0 - RadarLayers::referenceDateOffset;
}

void ScanRadar::setScanning(bool scanning)
{
    if (m_scanning == scanning)
        return;
    m_scanning = scanning;
    // The time stands still while no scan runs; taking it afresh keeps the first scanning frame
    // from showing the moment of the last one.
    m_t = now();
    update();
    Q_EMIT scanningChanged();
}

void ScanRadar::setProgress(double progress)
{
    if (m_progress == progress)
        return;
    m_progress = progress;
    update();
    Q_EMIT progressChanged();
}

void ScanRadar::setAlert(bool alert)
{
    if (m_alert == alert)
        return;
    m_alert = alert;
    update();
    Q_EMIT alertChanged();
}

// Shared by the three colour setters: `slot` is the member to change, and one signal announces any
// of them.
void ScanRadar::setColor(QColor &slot, const QColor &color)
{
    if (slot == color)
        return;
    slot = color;
    update();
    Q_EMIT colorsChanged();
}

void ScanRadar::setMint(const QColor &color) { setColor(m_mint, color); }
void ScanRadar::setDanger(const QColor &color) { setColor(m_danger, color); }
void ScanRadar::setSoftFill(const QColor &color) { setColor(m_softFill, color); }

void ScanRadar::advance()
{
    if (!m_scanning)
        return;
    // The item changes its time here while scanning and otherwise does no work, so an idle dial
    // asks for no repaints.
    const double t = now();
    // A display faster than 60 frames a second gets every other frame or so.
    if (t - m_t < frameInterval * 0.9 && t >= m_t)
        return;
    m_t = t;
    Q_EMIT timeChanged();
    update();
}

void ScanRadar::paint(QPainter *painter)
{
    RadarFrame frame;
    frame.t = m_t;
    frame.progress = m_progress;
    // The dial is square, so the shorter side sets its size; it is drawn from the item's top left
    // corner.
    frame.size = std::min(width(), height());
    frame.scanning = m_scanning;
    frame.alert = m_alert;
    // An item that is not yet in a window is drawn at a ratio of 1; a later change of ratio alters
    // the keys and redraws the cached layers.
    frame.devicePixelRatio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    frame.mint = m_mint;
    frame.danger = m_danger;
    frame.softFill = m_softFill;
    m_painter.paint(*painter, frame);
    ++m_paintCount;
    Q_EMIT painted();
}
