import QtQuick
import Rovudova.Design

// A section title of the filter popover: bold, upper-cased, muted.
CYText {
    id: header

    required property string title

    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 2
    text: header.title.toLocaleUpperCase(Qt.locale())
    font: CYFont.appSmallBold
    color: CYColor.inkSecondary
}
