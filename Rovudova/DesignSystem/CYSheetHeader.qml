import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// The header row of a sheet: the mascot (46 pixels), the title on one line (shrinking to 60 %
// of its size before it is cut), an optional subtitle of at most two lines (monospaced with
// `mono`), the accessory items declared inside it, and the close button, which Escape clicks.
// Title and subtitle are shown verbatim: the caller has localized them.
//   CYSheetHeader { mood: BeChot.Happy; title: qsTr("Xoay vòng key"); subtitle: secret.envName
//       mono: true; onClose: host.presented = false }
RowLayout {
    id: header

    property int mood: BeChot.Happy
    property string title
    property string subtitle // empty: none
    property bool mono: false
    default property alias accessory: accessoryRow.data
    readonly property alias closeButton: closeButton

    signal close

    spacing: CYSpacing.lg

    BeChot {
        mood: header.mood
        size: 46
    }

    ColumnLayout {
        spacing: CYSpacing.xxxs
        Layout.fillWidth: true

        CYText {
            objectName: "title"
            text: header.title
            font: CYFont.displayTitle
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(CYFont.displayTitle.pixelSize * 0.6)
            elide: Text.ElideRight
            Layout.fillWidth: true
        }

        CYText {
            objectName: "subtitle"
            visible: header.subtitle.length > 0
            text: header.subtitle
            font: header.mono ? CYFont.monoCaption : CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    // At least 8 pixels between the texts and what follows them.
    Item {
        Layout.preferredWidth: 8
    }

    RowLayout {
        id: accessoryRow
        visible: children.length > 0
        spacing: CYSpacing.sm
    }

    CYCloseButton {
        id: closeButton
        objectName: "sheetHeader.close"
        onClicked: header.close()
    }
}
