import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Rovudova.Design
import Rovudova.Screens.Vault

// The first section of the detail page: what the key is (kind, provider, name), whether it
// is a favourite, how the mascot feels about its health, its environment-name and team chips,
// and its value (masked unless revealed) with the eye and the copy button. The value is never
// selectable text: on X11 a selection goes to every program at once, unmarked and never
// cleared, so the value leaves the page only through the copy routine.
//   SecretHeaderCard { model: page.model; onOpenTeam: … }
CYCard {
    id: card
    objectName: "headerCard"

    required property SecretDetailModel model

    style: card.model.cardStyle
    radius: CYRadius.hero
    padding: 22

    component RoundButton: T.AbstractButton {
        id: round

        property string symbol
        property real symbolSize: 16
        property color fill
        property color tint
        property string help

        focusPolicy: Qt.TabFocus
        implicitWidth: 40
        implicitHeight: 40
        Accessible.name: round.text

        background: Rectangle {
            radius: width / 2
            color: round.fill
        }
        contentItem: Item {
            CYIcon {
                anchors.centerIn: parent
                name: round.symbol
                size: round.symbolSize
                color: round.tint
            }
        }

        CYHoverable {
            id: roundHover
            scale: 1.05
            dim: 0.06
        }
        HelpTip {
            text: round.help
            shown: roundHover.hovered && round.help.length > 0
        }
    }

    ColumnLayout {
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: 6

                CYText {
                    objectName: "kindLine"
                    Layout.fillWidth: true
                    text: card.model.kindLine.toUpperCase()
                    font: CYFont.appCaptionBold
                    color: card.foreground
                    elide: Text.ElideRight
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    CYText {
                        objectName: "name"
                        Layout.fillWidth: true
                        // Whole pixels: given its exact fractional width, a one-word name
                        // wrapped its last letter ("OpenA / I").
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        text: card.model.name
                        font: CYFont.displayTitle
                        color: card.foreground
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }

                    FontMetrics {
                        id: nameMetrics
                        font: CYFont.displayTitle
                    }

                    T.AbstractButton {
                        id: star
                        objectName: "favoriteButton"
                        // Beside the name's first line, also when the name takes two.
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: Math.max(0, (nameMetrics.height - star.implicitHeight) / 2)
                        focusPolicy: Qt.TabFocus
                        implicitWidth: 32
                        implicitHeight: 32
                        text: card.model.favorite ? qsTr("Bỏ yêu thích") : qsTr("Yêu thích")
                        Accessible.name: star.text
                        onClicked: card.model.toggleFavorite()

                        contentItem: Item {
                            CYIcon {
                                anchors.centerIn: parent
                                name: card.model.favorite ? "star.fill" : "star"
                                size: 18
                                color: card.model.favorite ? CYColor.amber
                                                           : Qt.alpha(CYColor.ink, 0.35)
                            }
                        }

                        CYHoverable {
                            id: starHover
                            scale: 1.15
                            dim: 0
                        }
                        HelpTip {
                            text: star.text
                            shown: starHover.hovered
                        }
                    }

                    Item {
                        Layout.fillWidth: true
                    }
                }
            }

            BeChot {
                objectName: "mascot"
                Layout.alignment: Qt.AlignTop
                mood: card.model.mood
                size: 72
            }
        }

        CYFlow {
            objectName: "chips"
            Layout.fillWidth: true
            spacing: 8
            visible: card.model.envName.length > 0 || card.model.teamChip.length > 0

            CYCopyButton {
                id: envChip
                objectName: "envChip"
                visible: card.model.envName.length > 0
                implicitHeight: 30
                Accessible.name: L10n.fill(qsTr("Sao chép tên biến %@"), [card.model.envName])
                onClicked: card.model.copyEnvName()

                readonly property color tint: envChip.done ? CYColor.success : CYColor.ink

                background: Rectangle {
                    radius: height / 2
                    color: Qt.alpha(CYColor.surface, 0.7)
                    border.width: 1.5
                    border.color: envChip.tint
                }
                contentItem: RowLayout {
                    spacing: 6

                    Item {
                        Layout.leftMargin: 12
                        implicitWidth: 11
                        implicitHeight: 11
                        CYIcon {
                            anchors.centerIn: parent
                            name: envChip.done ? "checkmark" : "curlybraces"
                            size: 11
                            color: envChip.tint
                        }
                    }
                    CYText {
                        objectName: "envChipText"
                        Layout.rightMargin: 12
                        text: envChip.done ? qsTr("Đã chép") : card.model.envName
                        font: CYFont.monoFootnoteSemibold
                        color: envChip.tint
                    }
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            T.AbstractButton {
                id: teamChip
                objectName: "teamChip"
                visible: card.model.teamChip.length > 0
                focusPolicy: Qt.TabFocus
                leftPadding: 12
                rightPadding: 12
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 30
                text: card.model.teamChip
                Accessible.name: teamChip.text
                onClicked: card.model.openTeam()

                background: Rectangle {
                    radius: height / 2
                    color: CYColor.lilac
                    border.width: 1.5
                    border.color: CYColor.ink
                }
                contentItem: RowLayout {
                    spacing: 6

                    CYIcon {
                        name: "person.2.fill"
                        size: 11
                        color: CYColor.onLilac
                    }
                    CYText {
                        text: teamChip.text
                        font: CYFont.appCaptionBold
                        color: CYColor.onLilac
                        maximumLineCount: 1
                    }
                }

                HoverHandler {
                    id: teamHover
                    cursorShape: Qt.PointingHandCursor
                }
                HelpTip {
                    text: card.model.teamHelp
                    shown: teamHover.hovered
                }
            }
        }

        Rectangle {
            objectName: "valueRow"
            Layout.fillWidth: true
            implicitHeight: valueLine.implicitHeight + 28
            radius: CYRadius.medium
            color: card.inset

            RowLayout {
                id: valueLine
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10

                CYText {
                    objectName: "value"
                    Layout.fillWidth: true
                    text: card.model.shownValue
                    font: card.model.revealed ? CYFont.monoFootnoteSemibold
                                               : CYFont.mono(16, Font.DemiBold) // one-off: masking dots drawn larger
                    color: card.foreground
                    wrapMode: card.model.revealed ? Text.WrapAnywhere : Text.NoWrap
                    maximumLineCount: card.model.revealed ? 12 : 1
                    elide: Text.ElideRight
                }

                RoundButton {
                    objectName: "revealButton"
                    text: card.model.revealed ? qsTr("Ẩn key") : qsTr("Hiện key")
                    help: text
                    symbol: card.model.revealed ? "eye.slash.fill" : "eye.fill"
                    symbolSize: 16
                    fill: Qt.alpha(CYColor.surface, 0.7)
                    tint: CYColor.ink
                    onClicked: card.model.toggleReveal()
                }

                RoundButton {
                    objectName: "copyValueButton"
                    text: qsTr("Sao chép")
                    help: qsTr("Chép giá trị · Ctrl+Shift+C")
                    symbol: "doc.on.doc.fill"
                    symbolSize: 15
                    fill: CYColor.ink
                    tint: CYColor.background
                    onClicked: card.model.copyValue()
                }
            }
        }
    }
}
