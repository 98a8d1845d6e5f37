import QtQuick
import QtQuick.Templates as T
import Rovudova.Design

// The help text of a control, shown above it after a short rest of the pointer. Put it
// inside the control and bind `visible` to its hover state:
//   CYToolTip { text: qsTr("Sao chép"); visible: hover.hovered && text.length > 0 }
T.ToolTip {
    id: tip

    delay: 600
    margins: CYSpacing.xs
    padding: CYSpacing.sm
    topPadding: CYSpacing.xxs
    bottomPadding: CYSpacing.xxs
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: -height - 6
    // Long help texts wrap at 320 pixels.
    implicitWidth: Math.min(320, Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: CYText {
        text: tip.text
        font: CYFont.appCaption
        color: CYColor.background
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: CYRadius.small
        color: CYColor.ink
    }
}
