import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Agent

// The Teams tab's page over any object with a TeamsScreenModel's properties (the gallery
// gives samples): the introduction with "Tạo nhóm" and the user's teams on the left; joining
// by a link and why it is safe on the right.
CYColumnsPage {
    id: view
    title: qsTr("Nhóm")

    required property var model

    leading: [
        CYCard {
            id: intro
            objectName: "teams.intro"
            style: CYCardStyle.Lilac
            radius: CYRadius.hero
            padding: CYSpacing.xxxl

            ColumnLayout {
                spacing: CYSpacing.lg

                RowLayout {
                    Layout.fillWidth: true
                    spacing: CYSpacing.sm

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignBottom
                        spacing: CYSpacing.xs

                        CYText {
                            text: qsTr("KHO NHÓM")
                            font: CYFont.appCaptionBold
                            color: intro.foreground
                        }
                        CYText {
                            Layout.fillWidth: true
                            text: qsTr("Chia sẻ key cho team, vẫn quản lý được.")
                            font: CYFont.displayTitle
                            color: intro.foreground
                            wrapMode: Text.Wrap
                        }
                    }
                    BeChot {
                        Layout.alignment: Qt.AlignBottom
                        mood: BeChot.Proud
                        size: 80
                    }
                }

                CYText {
                    Layout.fillWidth: true
                    text: qsTr("Rotate một lần, cả nhóm có key mới. Xoá người là họ ngừng nhận.")
                    font: CYFont.appCallout
                    color: intro.foreground
                    wrapMode: Text.Wrap
                }

                CYPillButton {
                    objectName: "teams.create"
                    kind: CYPillButtonStyle.Primary
                    compact: true
                    symbol: "plus"
                    text: qsTr("Tạo nhóm")
                    onClicked: view.model.showCreate()
                }
            }
        },

        ColumnLayout {
            objectName: "teams.list"
            visible: view.model.teams.length > 0
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("Nhóm của bạn")
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight + 12
                radius: CYRadius.section
                color: CYColor.surface

                Column {
                    id: rows
                    x: 0
                    y: 6
                    width: parent.width

                    Repeater {
                        // A delegate reads no id outside it: each entry carries the page.
                        model: view.model.teams.map(team => ({ team: team, page: view }))

                        Column {
                            id: entry
                            required property var modelData
                            width: parent ? parent.width : 0

                            TeamRow {
                                objectName: "teams.row." + entry.modelData.team.key
                                width: parent.width
                                name: entry.modelData.team.name
                                detail: entry.modelData.team.detail
                                onClicked: entry.modelData.page.model.openTeam(entry.modelData.team.key)
                            }
                            Rectangle {
                                visible: entry.modelData.team.divider
                                x: 64
                                width: parent.width - 64
                                height: 1
                                color: CYColor.line
                            }
                        }
                    }
                }
            }
        }
    ]

    trailing: [
        ColumnLayout {
            objectName: "teams.joinBlock"
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("Có lời mời?")
            }

            CYCard {
                Layout.fillWidth: true
                style: CYCardStyle.Surface
                radius: CYRadius.section
                padding: CYSpacing.xxl

                ColumnLayout {
                    spacing: CYSpacing.md

                    CYText {
                        Layout.fillWidth: true
                        text: qsTr("Copy link lời mời (Mail, tin nhắn…) rồi mở Rovudova, hoặc dán link vào đây.")
                        font: CYFont.appFootnoteRegular
                        color: CYColor.inkSecondary
                        wrapMode: Text.Wrap
                        // Each showing builds the page anew, so this runs once per showing.
                        Component.onCompleted: view.model.fillFromClipboard()
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: CYSpacing.sm

                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 40
                            radius: height / 2
                            color: CYColor.line

                            TextInput {
                                id: link
                                objectName: "teams.link"
                                anchors.fill: parent
                                anchors.leftMargin: CYSpacing.xl
                                anchors.rightMargin: CYSpacing.xl
                                verticalAlignment: TextInput.AlignVCenter
                                font: CYFont.monoFootnote
                                color: CYColor.ink
                                selectionColor: CYColor.mint
                                selectedTextColor: CYColor.onMint
                                selectByMouse: true
                                clip: true
                                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhUrlCharactersOnly
                                Accessible.name: qsTr("Link lời mời")
                                text: view.model.inviteLink
                                onTextEdited: view.model.inviteLink = link.text
                                onAccepted: view.model.startJoin()

                                CYPlaceholder {
                                    objectName: "teams.joinPlaceholder"
                                    verticalAlignment: Text.AlignVCenter
                                    text: view.model.joinPlaceholder
                                }
                            }
                        }

                        CYPillButton {
                            id: joinButton
                            objectName: "teams.join"
                            kind: CYPillButtonStyle.Accent
                            compact: true
                            Layout.minimumWidth: 96
                            // While joining, the spinner alone.
                            text: view.model.joining ? "" : qsTr("Tham gia")
                            Accessible.name: qsTr("Tham gia")
                            busy: view.model.joining
                            enabled: view.model.joinEnabled
                            onClicked: view.model.startJoin()
                        }
                    }

                    CYText {
                        objectName: "teams.joinError"
                        Layout.fillWidth: true
                        visible: view.model.joinError.length > 0
                        text: view.model.joinError
                        font: CYFont.appCaptionSemibold
                        color: CYColor.dangerText
                        wrapMode: Text.Wrap
                    }
                }
            }
        },

        ColumnLayout {
            objectName: "teams.safety"
            spacing: CYSpacing.sm

            CYSection {
                title: qsTr("An toàn thế nào")
            }

            CYCard {
                Layout.fillWidth: true
                style: CYCardStyle.Surface
                radius: CYRadius.section
                padding: CYSpacing.xxl

                ColumnLayout {
                    spacing: CYSpacing.md

                    Repeater {
                        model: [
                            { text: qsTr("Nằm trong đám mây của chủ nhóm, mã hoá đầu-cuối. Không có máy chủ Rovudova."), symbol: "icloud.fill" },
                            { text: qsTr("Chỉ tài khoản được mời mới mở được link."), symbol: "person.badge.key.fill" },
                            { text: qsTr("Xoá người xong, Bé Chốt nhắc rotate những key họ đã thấy."), symbol: "arrow.triangle.2.circlepath" }
                        ]

                        RowLayout {
                            id: safetyRow
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: CYSpacing.md

                            Item {
                                Layout.alignment: Qt.AlignTop
                                implicitWidth: 18
                                implicitHeight: safetyText.font.pixelSize * 1.3
                                CYIcon {
                                    anchors.centerIn: parent
                                    name: safetyRow.modelData.symbol
                                    size: 13
                                    color: CYColor.inkSecondary
                                }
                            }
                            CYText {
                                id: safetyText
                                Layout.fillWidth: true
                                text: safetyRow.modelData.text
                                font: CYFont.appFootnoteRegular
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    ]

    CYSheetHost {
        id: createHost
        width: 480
        height: 360
        presented: view.model.createSheet !== null
        onOpened: createSheet.focusName()

        CreateTeamSheet {
            id: createSheet
            model: view.model.createSheet
        }
    }
}
