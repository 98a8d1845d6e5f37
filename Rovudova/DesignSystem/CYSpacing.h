#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The gaps of the interface (spacing, padding, margins) as one scale read in QML:
//   ColumnLayout { spacing: CYSpacing.xxxs }          a title over its subtitle
//   CYCard { padding: CYSpacing.xxl }                  a section card
// In 2-pixel steps up to 16, then wider steps for cards, sheets and pages. A gap that is not a
// step (an alignment with a symbol's column, an empty state placed down a sheet) is worked
// out from what it aligns with, or marked "// one-off" on its line with the reason.
class CYSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal xxxs READ xxxs CONSTANT)
    Q_PROPERTY(qreal xxs READ xxs CONSTANT)
    Q_PROPERTY(qreal xs READ xs CONSTANT)
    Q_PROPERTY(qreal sm READ sm CONSTANT)
    Q_PROPERTY(qreal md READ md CONSTANT)
    Q_PROPERTY(qreal lg READ lg CONSTANT)
    Q_PROPERTY(qreal xl READ xl CONSTANT)
    Q_PROPERTY(qreal xxl READ xxl CONSTANT)
    Q_PROPERTY(qreal xxxl READ xxxl CONSTANT)
    Q_PROPERTY(qreal huge READ huge CONSTANT)
    Q_PROPERTY(qreal page READ page CONSTANT)
    Q_PROPERTY(qreal gutter READ gutter CONSTANT)
public:
    using QObject::QObject;

    // The lines of one text block: a title and its subtitle, a caption and its value.
    static constexpr qreal Xxxs = 2;
    // A label and its symbol inside a chip; a small stack of lines.
    static constexpr qreal Xxs = 4;
    // A symbol and its words; the chips of a row.
    static constexpr qreal Xs = 6;
    // The items of a row; the rows of a short list.
    static constexpr qreal Sm = 8;
    // A tile and its text; the parts of a card's row.
    static constexpr qreal Md = 10;
    // The blocks of a card; the rows of a sheet.
    static constexpr qreal Lg = 12;
    // A small card's or a row's inner padding; the cards of a list.
    static constexpr qreal Xl = 14;
    // A section card's padding; the sections of a page.
    static constexpr qreal Xxl = 16;
    // The padding of the card at a screen's head, of a pane or a sheet.
    static constexpr qreal Xxxl = 20;
    // The room under the last block of a full-window view.
    static constexpr qreal Huge = 24;
    // A page's side margins.
    static constexpr qreal Page = 28;
    // Between the columns of a page and the titles of the menu bar.
    static constexpr qreal Gutter = 32;

    qreal xxxs() const { return Xxxs; }
    qreal xxs() const { return Xxs; }
    qreal xs() const { return Xs; }
    qreal sm() const { return Sm; }
    qreal md() const { return Md; }
    qreal lg() const { return Lg; }
    qreal xl() const { return Xl; }
    qreal xxl() const { return Xxl; }
    qreal xxxl() const { return Xxxl; }
    qreal huge() const { return Huge; }
    qreal page() const { return Page; }
    qreal gutter() const { return Gutter; }
};
