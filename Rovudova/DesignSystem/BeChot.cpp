/*
 * Draws the mascot with QPainter and wraps the drawing in a Qt Quick item. Every measure in draw()
 * is a fraction of the width or height, and the parts are painted back to front: shackle, body,
 * eyes, brows, cheeks, mouth. paint() and image() both go through draw(), so the item and the
 * off-screen pictures cannot drift apart. The setters for mood, shackle and colour edit a copy of
 * the look and hand it to changeLook(), which works out the signals to send and asks for a
 * repaint.
 */
#include "DesignSystem/BeChot.h"

#include "Core/AppLanguage.h"
#include "DesignSystem/ContinuousCorners.h"
#include "DesignSystem/CYColor.h"
#include "DesignSystem/DesignSystem.h"
#include "Support/Localization.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

struct MoodName {
    BeChot::Mood mood;
    const char *raw;
};

// Read in both directions, by rawValue() and moodFromRawValue(), so a mood's stored text is
// written down once.
constexpr std::array<MoodName, 4> moodNames{{
    {BeChot::Mood::Happy, "happy"},
    {BeChot::Mood::Sleepy, "sleepy"},
    {BeChot::Mood::Worried, "worried"},
    {BeChot::Mood::Proud, "proud"},
}};

// Takes the light value whatever the appearance; the mascot tokens hold the same colour in both
// columns.
QColor mascot(CYColor::Token token) { return CYColor::value(token, false); }

} // namespace

QString BeChot::rawValue(Mood mood)
{
    for (const MoodName &name : moodNames) {
        if (name.mood == mood)
            return QString::fromLatin1(name.raw);
    }
    return {};
}

std::optional<BeChot::Mood> BeChot::moodFromRawValue(const QString &raw)
{
    for (const MoodName &name : moodNames) {
        if (raw == QLatin1String(name.raw))
            return name.mood;
    }
    return std::nullopt;
}

QJsonValue BeChot::encodeMood(Mood mood) { return rawValue(mood); }

Result<BeChot::Mood> BeChot::decodeMood(const QJsonValue &json)
{
    // Checked apart from the lookup, because toString() turns a number or an object into an empty
    // text and the message would then complain of an unknown mood "".
    if (!json.isString())
        return Result<Mood>::failure(QStringLiteral("a mood is a text"));
    if (const auto mood = moodFromRawValue(json.toString()))
        return *mood;
    return Result<Mood>::failure(QStringLiteral("unknown mood \"%1\"").arg(json.toString()));
}

bool BeChot::defaultShackleOpen(Mood mood) { return mood == Mood::Happy || mood == Mood::Proud; }

QString BeChot::accessibilityLabel(Mood mood)
{
    switch (mood) {
    case Mood::Happy:
        return Tr::tr("Bé Chốt đang mỉm cười");
    case Mood::Sleepy:
        return Tr::tr("Bé Chốt đang ngủ");
    case Mood::Worried:
        return Tr::tr("Bé Chốt đang lo lắng");
    case Mood::Proud:
        return Tr::tr("Bé Chốt tự hào");
    }
    return {};
}

void BeChot::draw(QPainter &painter, const QSizeF &size, const Look &look)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (w <= 0 || h <= 0)
        return;
    // At a width of 100 the unit is 5; at 30 it would be 1.5 and is raised to 2.
    const qreal u = std::max(0.05 * w, 2.0); // the line unit: never thinner than 2 pixels
    const Mood mood = look.mood;

    const QColor white = mascot(CYColor::Token::MascotWhite);
    const QColor ink = mascot(CYColor::Token::MascotInk);
    QColor pink = mascot(CYColor::Token::MascotPink);
    pink.setAlphaF(0.85);
    // The same fallback as in shackleColor(); the two must agree for the property to read back the
    // colour that is drawn.
    const QColor band = look.shackleColor.isValid() ? look.shackleColor : mascot(CYColor::Token::MascotMint);
    const QColor highlight(Qt::white);
    const QColor tongue(255, 122, 138);

    const QPen base(ink, u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen bandPen(band, 2.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    const QPen corePen(ink, 0.9 * u, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    const QPen mouthPen(ink, 0.7 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Paired with the restore() at the end, so the caller's painter gets back its render hint and
    // clip.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    const auto stroke = [&](const QPainterPath &path, const QPen &pen) {
        painter.strokePath(path, pen);
    };
    const auto fill = [&](const QPainterPath &path, const QColor &colour) { painter.fillPath(path, colour); };
    const auto ellipse = [](const QRectF &rect) {
        QPainterPath path;
        path.addEllipse(rect);
        return path;
    };

    // Shackle: the left leg, the upper half circle, the right leg, which stops short of the
    // body when open. The ink core over the band leaves a thin line along its middle.
    const bool open = look.shackleOpen.value_or(defaultShackleOpen(mood));
    // The arc's box is 0.4 w square, so its middle lies at arcTop + 0.2 w, exactly where the left
    // leg ends; the arc starts there (180 degrees) and sweeps clockwise over the top to the right
    // leg. With h = 100 the right leg's line ends at 42 when closed, below the body's top edge at
    // 34, and at 30 when open.
    const qreal arcTop = 0.08 * h;
    QPainterPath shackle;
    shackle.moveTo(0.3 * w, 0.42 * h);
    shackle.lineTo(0.3 * w, arcTop + 0.2 * w);
    shackle.arcTo(QRectF(0.3 * w, arcTop, 0.4 * w, 0.4 * w), 180, -180);
    shackle.lineTo(0.7 * w, open ? 0.30 * h : 0.42 * h);
    stroke(shackle, bandPen);
    stroke(shackle, corePen);

    // Body, over the lower ends of the legs.
    const QPainterPath body = ContinuousCorners::path(QRectF(u, 0.34 * h, w - 2 * u, 0.64 * h - u), 0.24 * w);
    // The fill hides what the shackle left inside the body. The outline is centred on the edge and
    // reaches u / 2 outwards, which the inset of u at the sides leaves room for.
    fill(body, white);
    stroke(body, base);

    // Eyes.
    const qreal eyeY = 0.6 * h;
    const std::array<qreal, 2> eyeX{0.34 * w, 0.66 * w};
    if (mood == Mood::Happy || mood == Mood::Worried) {
        for (const qreal cx : eyeX) {
            // Heights here use w as well, so an eye keeps its shape when the drawing is not
            // square. The larger highlight sits up and to the right of the centre, the smaller one
            // down and to the left.
            fill(ellipse(QRectF(cx - 0.06 * w, eyeY - 0.0725 * w, 0.12 * w, 0.145 * w)), ink);
            fill(ellipse(QRectF(cx - 0.006 * w, eyeY - 0.0522 * w, 0.045 * w, 0.045 * w)), highlight);
            fill(ellipse(QRectF(cx - 0.036 * w, eyeY + 0.0174 * w, 0.02 * w, 0.02 * w)), highlight);
        }
    } else {
        // y grows downwards, so a positive factor bends the lid down. A quadratic curve reaches
        // half way to its control point: with h = 100 the sleepy lid dips 2.5 and the proud one
        // rises 3.5.
        const qreal k = mood == Mood::Sleepy ? 0.05 : -0.07; // sleepy sags, proud arches
        QPainterPath lids;
        for (const qreal cx : eyeX) {
            lids.moveTo(cx - 0.06 * w, eyeY);
            lids.quadTo(cx, eyeY + k * h, cx + 0.06 * w, eyeY);
        }
        stroke(lids, base);
    }

    // Brows, rising towards the middle of the face.
    if (mood == Mood::Worried) {
        QPainterPath brows;
        brows.moveTo(0.26 * w, 0.5 * h);
        brows.lineTo(0.38 * w, 0.46 * h);
        brows.moveTo(0.74 * w, 0.5 * h);
        brows.lineTo(0.62 * w, 0.46 * h);
        stroke(brows, base);
    }

    // Cheeks.
    if (mood != Mood::Worried) {
        for (const qreal cx : {0.19 * w, 0.81 * w})
            fill(ellipse(QRectF(cx - 0.07 * w, 0.7 * h - 0.042 * w, 0.14 * w, 0.084 * w)), pink);
    }

    // Mouth.
    const qreal m = 0.715 * h;
    QPainterPath mouth;
    switch (mood) {
    case Mood::Happy:
    case Mood::Proud: {
        // With h = 100 the control point is 17 below the corners, so the mouth is 8.5 deep. The
        // tongue spans 4.5 to 14.5 below them and would hang out over the body without the clip.
        mouth.moveTo(0.4 * w, m);
        mouth.quadTo(0.5 * w, m + 0.17 * h, 0.6 * w, m);
        mouth.closeSubpath();
        fill(mouth, ink);
        // The tongue only inside the mouth.
        painter.save();
        // Intersecting keeps a clip the caller may have set. The restore() comes before the
        // outline is stroked, because this clip would cut off the outer half of the line.
        painter.setClipPath(mouth, Qt::IntersectClip);
        fill(ellipse(QRectF(0.44 * w, m + 0.045 * h, 0.12 * w, 0.1 * h)), tongue);
        painter.restore();
        stroke(mouth, mouthPen);
        break;
    }
    case Mood::Sleepy:
        mouth.moveTo(0.44 * w, m);
        mouth.quadTo(0.5 * w, m + 0.04 * h, 0.56 * w, m);
        stroke(mouth, base);
        break;
    case Mood::Worried:
        mouth.moveTo(0.42 * w, m + 0.03 * h);
        // Ends low and control point high, which turns the curve into a frown.
        mouth.quadTo(0.5 * w, m - 0.03 * h, 0.58 * w, m + 0.03 * h);
        stroke(mouth, base);
        break;
    }
    painter.restore();
}

QImage BeChot::image(const Look &look, const QSize &size, qreal devicePixelRatio)
{
    // The buffer is in physical pixels: 46 x 46 at a ratio of 1.5 gives 69 x 69. An empty size or
    // a failed allocation gives a null image, returned before a painter is opened on it.
    QImage picture(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    // Lets the painter work in device-independent pixels, so draw() gets the plain `size`.
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and draw() leaves the background as it finds it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    draw(painter, size, look);
    return picture;
}

BeChot::BeChot(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_side, m_side);
    // The label is looked up in the language of the moment: follow a switch.
    if (LanguageSwitcher *language = DesignSystem::installedLanguage())
        connect(language, &LanguageSwitcher::languageChanged, this, &BeChot::accessibleLabelChanged);
}

// Compares the shackle and colour as drawn, not as stored, since a change of mood can move the
// shackle too. From happy to sleepy with no explicit choice, the shackle goes from open to closed
// and shackleOpenChanged follows moodChanged. Setting it open on a happy mascot changes the look
// but not the result, so that signal stays silent.
void BeChot::changeLook(const Look &look)
{
    if (look == m_look)
        return;
    const Look old = m_look;
    const bool wasOpen = shackleOpen();
    const QColor oldColour = shackleColor();
    // The old values are read above this line because the getters answer from m_look; signals go
    // out only after it, so their slots read the new state.
    m_look = look;
    if (old.mood != look.mood) {
        Q_EMIT moodChanged();
        Q_EMIT accessibleLabelChanged();
    }
    if (wasOpen != shackleOpen())
        Q_EMIT shackleOpenChanged();
    if (oldColour != shackleColor())
        Q_EMIT shackleColorChanged();
    update();
}

void BeChot::setMood(Mood mood)
{
    Look look = m_look;
    look.mood = mood;
    changeLook(look);
}

void BeChot::setSide(qreal side)
{
    if (qFuzzyCompare(side, m_side))
        return;
    m_side = side;
    // Layouts and items without an explicit size take their size from the implicit one.
    setImplicitSize(side, side);
    Q_EMIT sideChanged();
}

void BeChot::setShackleOpen(bool open)
{
    Look look = m_look;
    look.shackleOpen = open;
    changeLook(look);
}

void BeChot::resetShackleOpen()
{
    Look look = m_look;
    look.shackleOpen.reset();
    changeLook(look);
}

QColor BeChot::shackleColor() const
{
    return m_look.shackleColor.isValid() ? m_look.shackleColor : mascot(CYColor::Token::MascotMint);
}

void BeChot::setShackleColor(const QColor &color)
{
    Look look = m_look;
    look.shackleColor = color;
    changeLook(look);
}

// An invalid colour is the stored form of "no choice", which brings the mint back.
void BeChot::resetShackleColor() { setShackleColor(QColor()); }

// An item 60 wide and 46 high with a side of 46 shifts the drawing 7 to the right and 0 down.
void BeChot::paint(QPainter *painter)
{
    // Exactly `size` square, centred, whatever shape a layout or an anchor gives the item.
    painter->translate((width() - m_side) / 2, (height() - m_side) / 2);
    draw(*painter, QSizeF(m_side, m_side), m_look);
}
