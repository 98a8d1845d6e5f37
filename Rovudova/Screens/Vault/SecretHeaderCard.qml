import QtQuick
import QtQuick.Layouts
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
    padding: CYSpacing.xxxl

    ColumnLayout {
        spacing: CYSpacing.xl

        RowLayout {
            Layout.fillWidth: true
            spacing: CYSpacing.sm

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                spacing: CYSpacing.xs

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
                    spacing: CYSpacing.sm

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

                    CYRoundButton {
                        id: star
                        objectName: "favoriteButton"
                        // Beside the name's first line, also when the name takes two.
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: Math.max(0, (nameMetrics.height - star.implicitHeight) / 2)
                        size: 32
                        symbol: card.model.favorite ? "star.fill" : "star"
                        symbolSize: 18
                        tint: card.model.favorite ? CYColor.amber : Qt.alpha(CYColor.ink, 0.35)
                        hoverScale: 1.15
                        hoverDim: 0
                        text: card.model.favorite ? qsTr("Bỏ yêu thích") : qsTr("Yêu thích")
                        help: star.text
                        onClicked: card.model.toggleFavorite()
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
            spacing: CYSpacing.sm
            visible: card.model.envName.length > 0 || card.model.teamChip.length > 0

            CYCopyButton {
                id: envChip
                objectName: "envChip"
                visible: card.model.envName.length > 0
                implicitHeight: CYControl.chip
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
                    spacing: CYSpacing.xs

                    Item {
                        Layout.leftMargin: CYSpacing.lg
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
                        Layout.rightMargin: CYSpacing.lg
                        text: envChip.done ? qsTr("Đã chép") : card.model.envName
                        font: CYFont.monoFootnoteSemibold
                        color: envChip.tint
                    }
                }

                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }

            CYChip {
                id: teamChip
                objectName: "teamChip"
                visible: card.model.teamChip.length > 0
                text: card.model.teamChip
                symbol: "person.2.fill"
                fill: CYColor.lilac
                ink: CYColor.onLilac
                borderColor: CYColor.ink
                help: card.model.teamHelp
                onClicked: card.model.openTeam()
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
                anchors.margins: CYSpacing.xl
                spacing: CYSpacing.md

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

                CYRoundButton {
                    objectName: "revealButton"
                    size: 40
                    text: card.model.revealed ? qsTr("Ẩn key") : qsTr("Hiện key")
                    help: text
                    symbol: card.model.revealed ? "eye.slash.fill" : "eye.fill"
                    symbolSize: 16
                    fill: Qt.alpha(CYColor.surface, 0.7)
                    tint: CYColor.ink
                    onClicked: card.model.toggleReveal()
                }

                CYRoundButton {
                    objectName: "copyValueButton"
                    size: 40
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
