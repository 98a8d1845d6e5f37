import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// One stored key in the vault list: its tile, name, favourite star, team chip, environment
// name (or masked value) and health badge. A click anywhere but the copy button emits
// tapped(); the copy button copies the value with a toast; a right click opens the menu
// (copy, copy the `cy run` line, favourite). `secret` is a row of VaultListModel (or
// SecretLook's map of a key); it never holds the value. Selection only colours the border,
// so the row keeps its size.
//   SecretRow { secret: model.secret; selected: …; onTapped: … }
Item {
    id: row

    required property var secret
    property bool selected: false
    readonly property string secretId: secret ? secret.id : ""
    readonly property int health: secret ? secret.health : 0
    readonly property bool favorite: secret ? secret.favorite : false
    readonly property string teamName: secret ? secret.team : ""
    property alias menu: contextMenu

    signal tapped()

    implicitWidth: layout.implicitWidth + 24
    implicitHeight: layout.implicitHeight + 24

    SecretActions {
        id: actions
    }

    Rectangle {
        anchors.fill: parent
        radius: CYRadius.card
        color: CYColor.surface
    }

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: CYSpacing.lg
        spacing: CYSpacing.lg

        // The row's label: the button over it (below) takes the clicks.
        RowLayout {
            id: label
            Layout.fillWidth: true
            spacing: CYSpacing.lg

            KindTile {
                objectName: "kindTile"
                kind: row.secret ? row.secret.kind : "other"
                service: row.secret ? row.secret.service : ""
                size: 46
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: CYSpacing.xxxs

                // The name takes what it needs; the star and the chip follow it and are
                // never cut, so a long name is cut instead.
                Item {
                    id: titleLine
                    Layout.fillWidth: true
                    implicitWidth: nameText.implicitWidth + extras
                    implicitHeight: Math.max(nameText.implicitHeight, 18)
                    readonly property real extras: (star.visible ? star.width + 6 : 0)
                                                   + (chip.visible ? chip.width + 6 : 0)

                    CYText {
                        id: nameText
                        objectName: "name"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, Math.max(0, titleLine.width - titleLine.extras))
                        text: row.secret ? row.secret.name : ""
                        font: CYFont.appBodyBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }

                    CYIcon {
                        id: star
                        objectName: "favoriteStar"
                        x: nameText.width + 6
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.favorite
                        name: "star.fill"
                        size: 11
                        color: CYColor.amber
                    }

                    Rectangle {
                        id: chip
                        objectName: "teamChip"
                        x: nameText.width + 6 + (star.visible ? star.width + 6 : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.teamName.length > 0
                        width: chipContent.implicitWidth + 14
                        height: 18
                        radius: height / 2
                        color: CYColor.lilac

                        Row {
                            id: chipContent
                            anchors.centerIn: parent
                            spacing: CYSpacing.xxxs

                            CYIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "person.2.fill"
                                size: 8
                                color: CYColor.onLilac
                            }

                            CYText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.teamName
                                font: CYFont.appMicroBold
                                color: CYColor.onLilac
                            }
                        }
                    }
                }

                CYText {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: row.secret ? row.secret.subtitle : ""
                    font: CYFont.monoCaption
                    color: CYColor.inkSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                Row {
                    objectName: "healthBadge"
                    visible: row.health !== 0
                    spacing: CYSpacing.xxs

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 7
                        radius: width / 2
                        color: SecretLook.healthColor(row.health, CYColor.dark)
                    }

                    CYText {
                        objectName: "healthLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.secret ? row.secret.healthLabel : ""
                        font: CYFont.appSmallBold
                        color: row.health === 4 ? CYColor.dangerText : CYColor.inkSecondary
                    }
                }
            }
        }

        CYIconButton {
            objectName: "copyButton"
            systemImage: "doc.on.doc"
            style: CYCardStyle.Surface
            size: 40
            label: L10n.fill(qsTr("Sao chép %@"), [row.secret ? row.secret.name : ""])
            confirms: true
            onClicked: actions.copyWithToast(row.secretId)
        }
    }

    // A click on the label, its empty room included, is a tap; the copy button beside it is not.
    T.AbstractButton {
        objectName: "rowButton"
        x: layout.x + label.x
        y: layout.y + label.y
        width: label.width
        height: label.height
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: row.secret ? row.secret.name : ""
        onClicked: row.tapped()
    }

    // Drawn over the content so that it never takes room: selecting changes only its colour.
    Rectangle {
        objectName: "selectionBorder"
        anchors.fill: parent
        radius: CYRadius.card
        color: "transparent"
        border.width: 2
        border.color: row.selected ? CYColor.ink : "transparent"
    }

    CYContextMenu {
        id: contextMenu
        sections: [
            CYMenuSection {
                CYMenuItem {
                    title: qsTr("Sao chép")
                    icon: "doc.on.doc"
                    onTriggered: actions.copyValue(row.secretId)
                }
                CYMenuItem {
                    title: qsTr("Chép lệnh cy run (an toàn cho agent)")
                    icon: "checkmark.shield"
                    onTriggered: actions.copyRunCommand(row.secretId)
                }
                CYMenuItem {
                    title: row.favorite ? qsTr("Bỏ yêu thích") : qsTr("Yêu thích")
                    icon: row.favorite ? "star.slash" : "star"
                    onTriggered: actions.toggleFavorite(row.secretId)
                }
            }
        ]
    }
}
