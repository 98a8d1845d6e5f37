import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The secret editor at its presenters' size over the seeded vault: an empty quick save; a
// quick save with a value and a name into one of two teams (the vault picker and its notice);
// and the edit of a stored key (no picker, no check box).
PageFrame {
    title: "Secret editor"

    component Frame: Rectangle {
        default property alias sheet: holder.data
        width: 560
        height: 680
        color: CYColor.background
        border.color: CYColor.line

        Item {
            id: holder
            anchors.fill: parent
            anchors.margins: 1
        }
    }

    Row {
        spacing: 20

        Frame {
            SecretEditorView {
                anchors.fill: parent
            }
        }

        Frame {
            SecretEditorView {
                id: teamEditor
                anchors.fill: parent
                Component.onCompleted: {
                    teamEditor.model.valueBox.valueEdited("sk_test_FAKEfakeFAKEfake0014")
                    teamEditor.model.identity.nameText = "Stripe staging"
                    teamEditor.model.footer.teamKey = "owner/zone-c"
                }
            }
        }

        Frame {
            SecretEditorView {
                anchors.fill: parent
                secretId: GalleryVaults.idOf("OpenAI production")
            }
        }
    }
}
