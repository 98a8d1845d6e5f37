import QtQuick
import Rovudova.Design

// The hint of an empty text field, laid over the field it is declared in: the field's font,
// full secondary ink (a faded hint falls under a readable contrast on the dark theme), one
// line cut at its end. Declared inside a TextInput or TextEdit; `field` is that parent.
//   TextInput { id: input; CYPlaceholder { text: qsTr("Tên nhóm") } }
CYText {
    id: hint

    // A TextInput or a TextEdit: they share no type that has text and font.
    property var field: hint.parent

    anchors.fill: parent
    visible: hint.field !== null && hint.field.text.length === 0
    font: hint.field ? hint.field.font : CYFont.appBody
    color: CYColor.inkSecondary
    elide: Text.ElideRight
}
