import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Vault

// The key's note as written, line breaks kept, in a card; shown only when there is a note
// (one of spaces counts).
//   SecretNoteSection { model: page.model }
ColumnLayout {
    id: section
    objectName: "noteSection"

    required property SecretDetailModel model

    spacing: CYSpacing.sm
    visible: section.model.hasNote

    CYSection {
        title: qsTr("Ghi chú")
    }

    CYCard {
        style: CYCardStyle.Surface
        radius: CYRadius.card
        padding: CYSpacing.xxl

        CYText {
            objectName: "note"
            text: section.model.note
            font: CYFont.appBody
            color: CYColor.ink
            wrapMode: Text.Wrap
        }
    }
}
