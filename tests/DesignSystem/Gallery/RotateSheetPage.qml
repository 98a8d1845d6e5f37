import QtQuick
import Rovudova.Design
import Rovudova.Screens.Vault

// The rotate sheet at its presenters' size: waiting for the new key, with a key caught from
// the clipboard (reminder shown), and with the old key pasted again (save faded).
PageFrame {
    title: "Rotate sheet"

    component Frame: Rectangle {
        default property alias sheet: holder.data
        width: 520
        height: 560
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
            RotateSheetContent {
                anchors.fill: parent
                subtitle: "OPENAI_API_KEY"
                hasProviderPage: true
                providerHost: "platform.openai.com"
            }
        }

        Frame {
            RotateSheetContent {
                anchors.fill: parent
                subtitle: "OPENAI_API_KEY"
                hasProviderPage: true
                providerHost: "platform.openai.com"
                hasNewValue: true
                newValuePreview: "sk-p••••••Q2Nx"
                autoCaught: true
                canSave: true
            }
        }

        Frame {
            RotateSheetContent {
                anchors.fill: parent
                subtitle: "Máy chủ nội bộ"
                hasNewValue: true
                newValuePreview: "hunt••••••2024"
                isOldValue: true
            }
        }
    }
}
