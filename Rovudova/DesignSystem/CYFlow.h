#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A wrapping row: places its visible children that have a size (a Repeater or an empty Loader
// among them takes no place) left to right at their own sizes, top-aligned, `spacing` apart, and starts a new line, `spacing` lower, when the next child would pass the
// right edge. The first child of a line never wraps, however wide. Lines are neither centred
// nor justified.
//   CYFlow { width: parent.width; spacing: 8; Chip {} Chip {} Chip {} }
// Without a width of its own (none set, no layout giving one) every child stands on one line.
// Its implicit width is that one line; its implicit height is that of the lines at its width.
class CYFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
public:
    struct Arrangement {
        QList<QPointF> positions; // one top-left corner per size, in order
        QSizeF size;              // the widest line by the total height
        friend bool operator==(const Arrangement &, const Arrangement &) = default;
    };

    // The arrangement of children of these sizes within `maxWidth` (infinity: one line).
    static Arrangement arrange(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing);

    explicit CYFlow(QQuickItem *parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    qreal m_spacing = 0;
};
