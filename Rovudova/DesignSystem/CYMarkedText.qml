import QtQuick
import Rovudova.Design

// A localized text whose own ** marks are bold and whose own backtick pairs are inline code in
// the monospace face, with values filled into it that always show exactly as they are (names
// and places come from outside):
//   CYMarkedText { format: qsTr("Khoá **%@** đã lộ"); args: [secret.name] }
// Besides CYText the one item that reads markup, and only the markup L10n.styled() makes,
// which escapes everything else; the text item itself is not reachable from outside. It wraps
// at its width.
Item {
    id: root

    property string format
    property var args: []
    property alias font: label.font
    property alias color: label.color
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias lineCount: label.lineCount

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: label
        width: root.width
        text: L10n.styled(root.format, root.args)
        // StyledText knows no font family: a text with code is shown as rich text, which reads
        // the same escaped markup.
        textFormat: label.text.indexOf("<span style=") >= 0 ? Text.RichText : Text.StyledText
        font: CYFont.appBody
        color: CYColor.ink
        wrapMode: Text.Wrap
    }
}
