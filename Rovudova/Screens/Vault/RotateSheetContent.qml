import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// What the rotate sheet shows, from plain values: the three steps of a rotation at the
// provider (create a new key, copy it, revoke the old one), the new key's masked preview and
// status, and the save button with its reminder. The answers go out as signals; RotateSheet
// wires them to its view model, the gallery shows each state.
CYSheetScaffold {
    id: content

    property string subtitle
    property bool hasProviderPage: false
    property string providerHost
    property bool hasNewValue: false
    property string newValuePreview
    property bool isOldValue: false
    property bool autoCaught: false
    property bool canSave: false
    property bool revokedOld: false

    signal close
    signal openProviderPage
    signal paste
    signal save
    signal revokedOldActivated(bool value)

    // One step: the number in a mint circle, the title and explanation, then what the step
    // holds.
    component StepRow: RowLayout {
        id: step

        property int number
        property string title
        property string explanation
        default property alias trailing: trailingColumn.data

        spacing: CYSpacing.xl
        Layout.fillWidth: true

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 34
            implicitHeight: 34
            radius: width / 2
            color: CYColor.mint
            border.width: 1.5
            border.color: CYColor.ink

            CYText {
                anchors.centerIn: parent
                text: String(step.number)
                font: CYFont.displayTitle3
                color: CYColor.onMint
            }
        }

        ColumnLayout {
            id: trailingColumn
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            CYText {
                text: step.title
                font: CYFont.appBodyBold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            CYText {
                text: step.explanation
                font: CYFont.appFootnoteRegular
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    showsFooter: true

    header: CYSheetHeader {
        mood: BeChot.Worried
        title: qsTr("Rotate key")
        subtitle: content.subtitle
        mono: true
        onClose: content.close()
    }

    footer: [
        CYPillButton {
            id: saveButton
            objectName: "saveButton"
            kind: CYPillButtonStyle.Accent
            text: qsTr("Lưu key mới")
            enabled: content.canSave
            opacity: enabled ? 1 : 0.5
            Accessible.name: text
            onClicked: content.save()

            CYKeyboardShortcut {
                button: saveButton
                action: CYKeyboardShortcut.DefaultAction
            }
        },
        CYText {
            objectName: "reminder"
            visible: !content.revokedOld && content.hasNewValue
            text: qsTr("Nhớ thu hồi key cũ — chỉ đổi trong Rovudova thì key đã lộ vẫn còn dùng được.")
            font: CYFont.appCaption
            color: CYColor.inkSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    ]

    StepRow {
        number: 1
        title: qsTr("Tạo key mới")
        explanation: qsTr("Mở trang quản lý key, tạo key mới cùng quyền với key cũ.")

        CYPillButton {
            id: providerButton
            objectName: "providerButton"
            visible: content.hasProviderPage
            kind: CYPillButtonStyle.Primary
            compact: true
            text: L10n.fill(qsTr("Mở %@"), [content.providerHost])
            Accessible.name: text
            onClicked: content.openProviderPage()

            contentItem: CYPillLabel {
                button: providerButton
                symbol: "arrow.up.right.square"
            }
        }
    }

    StepRow {
        number: 2
        title: qsTr("Copy key mới")
        explanation: qsTr("Copy key ở trang nhà cung cấp — Rovudova tự điền vào đây.")

        RowLayout {
            spacing: CYSpacing.md

            CYPillButton {
                id: pasteButton
                objectName: "pasteButton"
                kind: CYPillButtonStyle.Outline
                compact: true
                text: qsTr("Dán")
                Accessible.name: text
                onClicked: content.paste()

                contentItem: CYPillLabel {
                    button: pasteButton
                    symbol: "doc.on.clipboard"
                }
            }

            CYText {
                objectName: "preview"
                visible: content.hasNewValue
                text: content.newValuePreview
                font: CYFont.monoFootnote
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        RowLayout {
            objectName: "waiting"
            visible: !content.hasNewValue
            spacing: CYSpacing.sm

            // A small indeterminate progress indicator.
            Item {
                id: spinner
                implicitWidth: 14
                implicitHeight: 14

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent" // fixed colour: only the ring is drawn
                    border.width: 2
                    border.color: CYColor.line
                }

                Rectangle {
                    width: 4
                    height: 4
                    radius: width / 2
                    x: 5
                    y: 0
                    color: CYColor.inkSecondary
                    transformOrigin: Item.Center
                }

                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: spinner.visible
                }
            }

            CYText {
                text: qsTr("Đang chờ bạn copy key mới…")
                font: CYFont.appCaption
                color: CYColor.inkSecondary
            }
        }

        RowLayout {
            objectName: "caughtLabel"
            visible: content.hasNewValue && content.autoCaught
            spacing: CYSpacing.xs

            CYIcon {
                name: "checkmark.circle.fill"
                size: 12
                color: CYColor.success
            }

            CYText {
                text: qsTr("Đã tự nhận key mới từ clipboard")
                font: CYFont.appCaptionSemibold
                color: CYColor.success
            }
        }

        CYText {
            objectName: "oldValueWarning"
            visible: content.isOldValue
            text: qsTr("Đây vẫn là key cũ.")
            font: CYFont.appCaption
            color: CYColor.dangerText
        }
    }

    StepRow {
        number: 3
        title: qsTr("Thu hồi key cũ")
        explanation: qsTr("Xoá / revoke key cũ ở trang nhà cung cấp để key đã lộ hết tác dụng.")

        CYCheckBox {
            objectName: "revokedCheck"
            text: qsTr("Tôi đã thu hồi key cũ")
            font: CYFont.appCalloutSemibold
            checked: content.revokedOld
            onActivated: value => content.revokedOldActivated(value)
        }
    }
}
