import QtQuick
import QtQuick.Layouts
import Rovudova.Design
import Rovudova.Screens.Safety

// One group of the cleanup sheet: what it is, why it may go, how many files and how large,
// with its details toggle, its folder in the file manager and its move to the Trash (through
// the sheet's confirmation). Open, it lists its largest files. The group of files that still
// hold a leaked key ("leaks") is drawn in the danger colours. Its entry comes from
// CleanupSheetModel.cards, what it shows from the model's rows.
Item {
    id: card

    required property var modelData
    readonly property CleanupSheetModel host: card.modelData.host
    readonly property var row: card.host.rows[card.modelData.id] ?? ({})
    readonly property bool leaks: card.row.leaks ?? false
    readonly property string prefix: "safety.cleanupItem." + card.modelData.id

    objectName: card.prefix
    implicitWidth: content.implicitWidth + 32
    implicitHeight: content.implicitHeight + 32

    // Plain children rather than a control's background and content: the content names its
    // parts (ids), which a control's deferred content item does not allow.
    Rectangle {
        anchors.fill: parent
        radius: CYRadius.card
        color: CYColor.surface

        // The leaked-key group's border, inside the card's edge, at half strength.
        Rectangle {
            objectName: "dangerBorder"
            anchors.fill: parent
            visible: card.leaks
            radius: parent.radius
            color: "transparent"
            border.width: 1.5
            border.color: CYColor.danger
            opacity: 0.5
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: CYSpacing.xxl
        spacing: 0

        RowLayout {
            spacing: CYSpacing.lg
            Layout.fillWidth: true

            Rectangle {
                objectName: "iconTile"
                implicitWidth: 36
                implicitHeight: 36
                radius: CYRadius.small
                color: card.leaks ? CYColor.dangerTint : CYColor.softFill
                Layout.alignment: Qt.AlignTop

                CYIcon {
                    objectName: "itemIcon"
                    anchors.centerIn: parent
                    name: card.row.icon
                    size: 15
                    color: card.leaks ? CYColor.danger : CYColor.ink
                }
            }

            ColumnLayout {
                spacing: CYSpacing.xxxs
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop

                RowLayout {
                    spacing: CYSpacing.xs

                    CYText {
                        text: card.row.title
                        font: CYFont.appCalloutBold
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        // Whole pixels: a fractional width rounded down elided a title that fits.
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                    }
                    Rectangle {
                        objectName: "recommendedBadge"
                        visible: card.row.recommended
                        implicitWidth: badgeText.implicitWidth + 14
                        implicitHeight: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: "transparent"

                        Rectangle {
                            anchors.fill: parent
                            radius: parent.radius
                            color: CYColor.mint
                            opacity: 0.35
                        }
                        CYText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: qsTr("Nên dọn")
                            font: CYFont.appMicroBold
                        }
                    }
                }

                CYText {
                    text: card.row.why
                    font: CYFont.appCaption
                    color: CYColor.inkSecondary
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }

                CYText {
                    text: card.row.countLine
                    font: CYFont.monoMicro
                    color: CYColor.inkSecondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
            }

            CYText {
                objectName: "itemSize"
                text: card.row.sizeText
                font: CYFont.displayHeadline
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: CYSpacing.sm
            }
        }

        RowLayout {
            spacing: CYSpacing.sm
            Layout.topMargin: CYSpacing.lg
            Layout.fillWidth: true

            CYPillButton {
                objectName: card.prefix + ".details"
                text: card.row.expanded ? qsTr("Ẩn chi tiết") : qsTr("Xem chi tiết")
                symbol: card.row.expanded ? "chevron.up" : "chevron.down"
                kind: CYPillButtonStyle.Outline
                compact: true
                onClicked: card.host.toggleExpanded(card.modelData.id)
            }
            CYPillButton {
                objectName: card.prefix + ".reveal"
                text: qsTr("Mở trình quản lý tệp")
                symbol: "folder"
                kind: CYPillButtonStyle.Outline
                compact: true
                onClicked: card.host.revealItem(card.modelData.id)
            }
            Item {
                Layout.fillWidth: true
            }
            CYPillButton {
                objectName: card.prefix + ".trash"
                text: card.row.trashLabel
                symbol: "trash"
                busy: card.row.busy
                enabled: !card.row.busy
                kind: card.row.recommended ? CYPillButtonStyle.Primary : CYPillButtonStyle.Danger
                compact: true
                onClicked: card.host.askTrash(card.modelData.id)
            }
        }

        ColumnLayout {
            id: fileList
            objectName: card.prefix + ".files"
            visible: card.row.expanded
            spacing: 0
            Layout.topMargin: CYSpacing.md
            Layout.fillWidth: true

            // Fades in while it moves down from the top edge.
            opacity: 1
            transform: Translate {
                id: slide
            }
            ParallelAnimation {
                id: appear
                NumberAnimation { target: fileList; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.OutCubic }
                NumberAnimation { target: slide; property: "y"; from: -12; to: 0; duration: 250; easing.type: Easing.OutCubic }
            }
            onVisibleChanged: {
                if (fileList.visible)
                    appear.restart()
            }

            Repeater {
                model: card.row.files

                delegate: CleanupFileRow {
                    Layout.fillWidth: true
                }
            }

            CYText {
                objectName: card.prefix + ".more"
                visible: (card.row.moreText ?? "").length > 0
                text: card.row.moreText
                font: CYFont.appCaption
                color: CYColor.inkSecondary
                topPadding: CYSpacing.sm
                bottomPadding: CYSpacing.sm
                Layout.fillWidth: true
            }
        }
    }
}
