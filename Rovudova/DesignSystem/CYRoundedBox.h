#pragma once

#include "DesignSystem/ContinuousCorners.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A rectangle with continuous corners, each with its own radius, filled and with a border
// drawn inside its edge: the speech bubble's uneven shape, and with `inverted` the corners
// that a rounded clip would cut away (the scene graph clips to rectangles only).
//   CYRoundedBox { radius: 22; bottomLeftRadius: 6; color: CYColor.surface
//       borderColor: CYColor.ink; borderWidth: 2 }
// A corner radius left unset (negative) takes `radius`.
class CYRoundedBox : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal topLeftRadius READ topLeftRadius WRITE setTopLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal topRightRadius READ topRightRadius WRITE setTopRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomRightRadius READ bottomRightRadius WRITE setBottomRightRadius NOTIFY shapeChanged)
    Q_PROPERTY(qreal bottomLeftRadius READ bottomLeftRadius WRITE setBottomLeftRadius NOTIFY shapeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY shapeChanged)
    Q_PROPERTY(qreal borderWidth READ borderWidth WRITE setBorderWidth NOTIFY shapeChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY shapeChanged)
public:
    explicit CYRoundedBox(QQuickItem *parent = nullptr);

    qreal radius() const { return m_radius; }
    qreal topLeftRadius() const { return m_corners[0]; }
    qreal topRightRadius() const { return m_corners[1]; }
    qreal bottomRightRadius() const { return m_corners[2]; }
    qreal bottomLeftRadius() const { return m_corners[3]; }
    QColor color() const { return m_color; }
    QColor borderColor() const { return m_borderColor; }
    qreal borderWidth() const { return m_borderWidth; }
    bool inverted() const { return m_inverted; }

    void setRadius(qreal radius);
    void setTopLeftRadius(qreal radius) { setCorner(0, radius); }
    void setTopRightRadius(qreal radius) { setCorner(1, radius); }
    void setBottomRightRadius(qreal radius) { setCorner(2, radius); }
    void setBottomLeftRadius(qreal radius) { setCorner(3, radius); }
    void setColor(const QColor &color);
    void setBorderColor(const QColor &color);
    void setBorderWidth(qreal width);
    void setInverted(bool inverted);

    // The radii that are drawn.
    ContinuousCorners::Radii radii() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void shapeChanged();

private:
    template <typename T>
    void change(T &field, const T &value);
    void setCorner(int index, qreal radius);

    qreal m_radius = 0;
    qreal m_corners[4] = {-1, -1, -1, -1};
    QColor m_color = Qt::transparent;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    bool m_inverted = false;
};
