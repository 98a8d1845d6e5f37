import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The editor's extra fields, kind, rotation reminder, expiry and note, at the presenters' size
// over the seeded vault, each sheet scrolled to what it shows: an empty quick save with the
// hint; an AWS key with three fields, the secret one masked; the same with the menu of
// templates open; 90 days with the expiry on and a note of three lines; and the kind chips
// with each kind selected.
PageFrame {
    id: page
    title: "Editor fields"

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

    // A quick save of the AWS key with its secret access key, region and account, then
    // prepared() for what an instance adds, then scrolled to `shownSection`. After the sheet's
    // own appear action: timers, which the gallery waits for before it draws.
    component AwsEditor: SecretEditorView {
        id: editor
        property Item shownSection: editor.fieldsSection
        signal prepared()

        anchors.fill: parent
        // A made-up key of the right shape.
        request: GalleryVaults.quickSave("AKIAFAKE0TEST1KEY2NO")

        Timer {
            running: true
            interval: 50
            onTriggered: {
                const m = editor.model
                m.fields.addField("Secret Access Key", "SECRET_ACCESS_KEY", true)
                m.fields.addField("Region", "REGION", false)
                m.fields.addField("Account ID", "ACCOUNT_ID", false)
                const values = ["FAKEsecretFAKEsecretFAKEsecretFAKEsecret", "eu-west-1", "123456789012"]
                const rows = m.fields.fieldRows
                for (let i = 0; i < rows.count; ++i)
                    m.fields.setFieldValue(rows.data(rows.index(i, 0), Qt.UserRole + 1), values[i])
                editor.prepared()
            }
        }
        Timer {
            running: true
            interval: 150
            onTriggered: {
                const flick = editor.flickable
                const top = editor.shownSection.mapToItem(flick.contentItem, 0, 0).y - 12
                flick.contentY = Math.min(top, flick.contentHeight - flick.height + flick.originY)
            }
        }
    }

    Column {
        spacing: 20

        Row {
            spacing: 20

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                }
            }

            Frame {
                AwsEditor {}
            }

            Frame {
                AwsEditor {
                    id: withMenu
                    onPrepared: withMenu.fieldsSection.addMenu.open = true
                }
            }

            Frame {
                AwsEditor {
                    id: dated
                    shownSection: dated.noteSection
                    onPrepared: {
                        dated.model.dates.rotateEveryDays = 90
                        dated.model.dates.hasExpiry = true
                        dated.model.identity.note = "Dự án Quarrytop — chỉ đọc S3\nBucket: acme-backups\nRotate cùng lúc với key CI"
                    }
                }
            }
        }

        // One kind section per kind, that kind selected.
        Rectangle {
            width: 560
            height: kinds.height + 40
            color: CYColor.background
            border.color: CYColor.line

            Column {
                id: kinds
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 14

                Repeater {
                    model: ["apiKey", "token", "password", "sshKey", "other"]

                    delegate: EditorKindSection {
                        id: kindSection
                        required property string modelData
                        readonly property SecretEditorModel editor: SecretEditorModel {}
                        width: 520
                        model: kindSection.editor.identity
                        Component.onCompleted: kindSection.model.setKind(kindSection.modelData)
                    }
                }
            }
        }
    }
}
