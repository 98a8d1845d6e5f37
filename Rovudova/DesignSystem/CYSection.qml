import QtQuick
import Rovudova.Design

// The small title over a group of a form or a screen, in capitals whatever the case of the
// text it is given (already translated by the caller).
//   CYSection { title: qsTr("Trường khác") }
CYText {
    property string title

    text: title.toUpperCase()
    // appCaptionBold, tracked 0.6 pixels (a font value and one of its parts cannot both be bound).
    // A style read from CYFont is its property and cannot be changed in place; a made font can.
    font: {
        const tracked = CYFont.appText(12, Font.Bold) // one-off: appCaptionBold to be tracked
        tracked.letterSpacing = 0.6
        return tracked
    }
    color: CYColor.inkSecondary
    topPadding: CYSpacing.xs
    leftPadding: CYSpacing.xxs
}
