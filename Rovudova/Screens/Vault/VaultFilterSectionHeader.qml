import QtQuick
import Rovudova.Design

// A section title of the filter popover: bold, upper-cased, muted.
CYText {
    id: header

    required property string title

    leftPadding: CYSpacing.lg
    rightPadding: CYSpacing.lg
    topPadding: CYSpacing.xs
    bottomPadding: CYSpacing.xxxs
    text: header.title.toLocaleUpperCase(Qt.locale())
    font: CYFont.appSmallBold
    color: CYColor.inkSecondary
}
