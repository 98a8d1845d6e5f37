import QtQuick
import Rovudova.Design
import Rovudova.Gallery
import Rovudova.Screens.Vault

// The editor's value box and what it recognised, at the presenters' size over the seeded
// vault: a pasted catalogue key; a merged block of five pairs; a value another key holds (the
// duplicate warning); a private key hidden and shown; the generator open; a suggestion from a
// downloaded file and one from an agent's history.
PageFrame {
    id: page
    title: "Editor detection"

    readonly property string stripeKey: "sk_live_FAKEfakeFAKEfakeFAKE0014"
    readonly property string privateKey: "-----BEGIN OPENSSH PRIVATE KEY-----\n"
        + "b3BlbnNzaC1rZXktdjEAAAAAFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTreal0\n"
        + "FAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOT1\n"
        + "FAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOTrealFAKEkeyNOT2\n"
        + "-----END OPENSSH PRIVATE KEY-----"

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

    Column {
        spacing: 20

        Row {
            spacing: 20

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave("sk-ant-api03-FAKEfakeFAKEfakeFAKEfakeFAKEfakeFAKEfakeFAKEfakeFAKEfakeFAKEfake-AA")
                }
            }

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave("HOST=db.acme-internal.io\nPORT=5432\nREGION=eu-west-1\n"
                                                     + "CALLBACK_URL=https://app.acme-corp.io/callback\nSTRIPE_SECRET_KEY=" + page.stripeKey)
                }
            }

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave(GalleryVaults.valueOf("OpenAI production"))
                }
            }

            Frame {
                SecretEditorView {
                    id: generating
                    anchors.fill: parent
                    Component.onCompleted: generating.model.valueBox.openGenerator()
                }
            }
        }

        Row {
            spacing: 20

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave(page.privateKey)
                }
            }

            Frame {
                SecretEditorView {
                    id: shownKey
                    anchors.fill: parent
                    request: GalleryVaults.quickSave(page.privateKey)
                    Component.onCompleted: shownKey.model.valueBox.toggleShowValue()
                }
            }

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave("AKIAFAKE0TEST1KEY2NO", "file:/home/user/Downloads/prod-credentials.csv")
                }
            }

            Frame {
                SecretEditorView {
                    anchors.fill: parent
                    request: GalleryVaults.quickSave("ghp_FAKEfakeFAKEfakeFAKEfakeFAKEfake0042",
                                                     "history:Claude Code:~/.claude/projects/app/session.jsonl")
                }
            }
        }
    }
}
