import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// One page of the quick guide, centred in the space it is given: its picture (a diagram or
// the symbol on a circle), title and body, the connect step on the agents page, and chips.
Item {
    id: page

    // A QuickGuideModel, and the page's place in its list (given by the stack as it makes the
    // page).
    property var model: null
    property int index: 0
    readonly property var entry: page.model ? page.model.pages[page.index]
                                            : ({ icon: "", style: 0, title: "", body: "", chips: [], storage: false, mcp: false })

    // 22 between the parts, less when a long text would push them past the page's edges.
    readonly property real gap: {
        const parts = [visual, textBlock, agentStatus, chips].filter(item => item.visible)
        const heights = parts.reduce((sum, item) => sum + item.implicitHeight, 0)
        return Math.max(8, Math.min(22, (page.height - heights) / Math.max(1, parts.length - 1)))
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: parent.width - 56
        spacing: page.gap

        Item {
            id: visual
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: page.entry.storage ? storage.implicitWidth : page.entry.mcp ? tool.implicitWidth : tile.implicitWidth
            implicitHeight: page.entry.storage ? storage.implicitHeight : page.entry.mcp ? tool.implicitHeight : tile.implicitHeight

            StorageDiagram {
                id: storage
                anchors.centerIn: parent
                visible: page.entry.storage
            }

            MCPDiagram {
                id: tool
                anchors.centerIn: parent
                visible: !page.entry.storage && page.entry.mcp
                proofSubtitle: page.model ? page.model.toolSubtitle : ""
            }

            Rectangle {
                id: tile
                objectName: "guide.iconTile"
                anchors.centerIn: parent
                visible: !page.entry.storage && !page.entry.mcp
                implicitWidth: 120
                implicitHeight: 120
                radius: width / 2
                border.width: 2
                border.color: CYColor.ink
                color: {
                    switch (page.entry.style) {
                    case CYCardStyle.Mint: return CYColor.mint
                    case CYCardStyle.Sky: return CYColor.sky
                    case CYCardStyle.Sand: return CYColor.sand
                    case CYCardStyle.Lilac: return CYColor.lilac
                    case CYCardStyle.Danger: return CYColor.dangerTint
                    default: return CYColor.surface
                    }
                }

                CYIcon {
                    anchors.centerIn: parent
                    name: page.entry.icon
                    size: 44
                    color: {
                        switch (page.entry.style) {
                        case CYCardStyle.Mint: return CYColor.onMint
                        case CYCardStyle.Sky: return CYColor.onSky
                        case CYCardStyle.Sand: return CYColor.onSand
                        case CYCardStyle.Lilac: return CYColor.onLilac
                        case CYCardStyle.Danger: return CYColor.onDangerTint
                        default: return CYColor.ink
                        }
                    }
                }
            }
        }

        ColumnLayout {
            id: textBlock
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 420
            Layout.fillWidth: true
            spacing: CYSpacing.md

            // Its lines as narrow as their count allows, centred: no line holds a lone word.
            // Padding rather than a narrower item, so its height still follows its lines.
            CYText {
                objectName: "guide.title"
                readonly property real inset: Math.max(0, (width - CYFont.balancedWidth(text, font, width)) / 2)
                Layout.fillWidth: true
                leftPadding: inset
                rightPadding: inset
                horizontalAlignment: Text.AlignHCenter
                text: page.entry.title
                font: CYFont.displayTitle
                wrapMode: Text.Wrap
            }
            CYText {
                objectName: "guide.body"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.entry.body
                font: CYFont.appBodyRegular
                color: CYColor.inkSecondary
                wrapMode: Text.Wrap
            }
        }

        QuickGuideAgentStatus {
            id: agentStatus
            Layout.alignment: Qt.AlignHCenter
            visible: page.entry.mcp
            model: page.model
        }

        Row {
            id: chips
            objectName: "guide.chips"
            Layout.alignment: Qt.AlignHCenter
            spacing: CYSpacing.xs

            Repeater {
                model: page.entry.chips

                Rectangle {
                    id: chip
                    required property string modelData
                    width: chipText.implicitWidth + 24
                    height: 28
                    radius: height / 2
                    color: CYColor.softFill

                    CYText {
                        id: chipText
                        anchors.centerIn: parent
                        text: chip.modelData
                        font: CYFont.appCaptionBold
                    }
                }
            }
        }
    }
}
