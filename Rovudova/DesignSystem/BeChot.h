#pragma once

#include "Support/Result.h"

#include <QColor>
#include <QImage>
#include <QJsonValue>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

// Bé Chốt, the mascot: a padlock with a face in one of four moods, drawn from vector shapes at
// any size. draw() is the one drawing: the item paints with it, and so does image() for the
// pictures made off screen (the tray icon, thumbnails).
//
// In QML the type is BeChot (BeChot.qml over this item, which adds the accessible label):
//   BeChot { mood: BeChot.Worried; size: 46 }
//   BeChot { mood: BeChot.Happy; size: 52; shackleOpen: false; shackleColor: CYColor.sky }
// shackleOpen and shackleColor read back what is drawn; setting them to undefined hands the
// choice back to the mood (the shackle) and to the mascot's mint (the band).
class BeChot : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BeChotCanvas)
    Q_PROPERTY(Mood mood READ mood WRITE setMood NOTIFY moodChanged)
    Q_PROPERTY(qreal size READ side WRITE setSide NOTIFY sideChanged)
    Q_PROPERTY(bool shackleOpen READ shackleOpen WRITE setShackleOpen RESET resetShackleOpen NOTIFY shackleOpenChanged)
    Q_PROPERTY(QColor shackleColor READ shackleColor WRITE setShackleColor RESET resetShackleColor NOTIFY shackleColorChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY accessibleLabelChanged)
public:
    enum class Mood { Happy, Sleepy, Worried, Proud };
    Q_ENUM(Mood)

    // What a drawing depends on besides its size.
    struct Look {
        Mood mood = Mood::Happy;
        std::optional<bool> shackleOpen; // none: open when happy or proud
        QColor shackleColor;             // invalid: the mascot's mint
        friend bool operator==(const Look &, const Look &) = default;
    };

    // The stored form of a mood: exactly "happy", "sleepy", "worried" or "proud".
    static QString rawValue(Mood mood);
    // No mood for any other text, letter case included.
    static std::optional<Mood> moodFromRawValue(const QString &raw);
    static QJsonValue encodeMood(Mood mood);
    static Result<Mood> decodeMood(const QJsonValue &json);

    static bool defaultShackleOpen(Mood mood);
    // The mood's accessible label in the interface language of this moment.
    static QString accessibilityLabel(Mood mood);

    // Draws the character into the rectangle (0, 0, size) of the painter's coordinates, on
    // what is already there (the background stays).
    static void draw(QPainter &painter, const QSizeF &size, const Look &look);
    // The character alone on a transparent image of `size` device-independent pixels.
    static QImage image(const Look &look, const QSize &size, qreal devicePixelRatio = 1);

    explicit BeChot(QQuickItem *parent = nullptr);

    Mood mood() const { return m_look.mood; }
    void setMood(Mood mood);
    qreal side() const { return m_side; }
    void setSide(qreal side);
    bool shackleOpen() const { return m_look.shackleOpen.value_or(defaultShackleOpen(m_look.mood)); }
    void setShackleOpen(bool open);
    void resetShackleOpen();
    QColor shackleColor() const;
    void setShackleColor(const QColor &color);
    void resetShackleColor();
    QString accessibleLabel() const { return accessibilityLabel(m_look.mood); }
    const Look &look() const { return m_look; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void moodChanged();
    void sideChanged();
    void shackleOpenChanged();
    void shackleColorChanged();
    void accessibleLabelChanged();

private:
    void changeLook(const Look &look);

    Look m_look;
    qreal m_side = 46;
};
