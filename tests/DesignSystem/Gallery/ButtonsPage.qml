import QtQuick
import QtQuick.Layouts
import Rovudova.Design

// Pills of the four kinds, compact (with a symbol) and regular, normal, hovered, pressed and disabled; round
// icon buttons in every card style, normal, hovered and in the done state.
PageFrame {
    id: page
    title: "Pills and icon buttons"

    readonly property var states: ["normal", "hovered", "pressed", "disabled"]

    component StateLabel: CYText {
        font: CYFont.appCaption
        color: CYColor.inkSecondary
    }

    // One kind of pill in every state: compact over regular. Each cell's model entry carries
    // all it needs (a delegate reads nothing from outside).
    component PillRow: RowLayout {
        id: row
        required property string name
        required property int kind
        readonly property var cells: {
            const list = []
            for (const state of ["normal", "hovered", "pressed", "disabled"])
                list.push({ state: state, kind: row.kind })
            return list
        }
        spacing: 18

        StateLabel {
            Layout.preferredWidth: 60
            text: row.name
        }

        Repeater {
            model: row.cells

            ColumnLayout {
                id: cell
                required property var modelData
                readonly property bool hovered: modelData.state === "hovered" || modelData.state === "pressed"
                spacing: 8
                Layout.preferredWidth: 200

                CYPillButton {
                    id: symbolPill
                    text: "Mở khoá"
                    kind: cell.modelData.kind
                    compact: true
                    hover: cell.hovered
                    down: cell.modelData.state === "pressed"
                    enabled: cell.modelData.state !== "disabled"
                    contentItem: CYPillLabel {
                        button: symbolPill
                        symbol: "lock.open.fill"
                    }
                }

                CYPillButton {
                    text: "Lưu vào kho"
                    kind: cell.modelData.kind
                    hover: cell.hovered
                    down: cell.modelData.state === "pressed"
                    enabled: cell.modelData.state !== "disabled"
                }
            }
        }
    }

    // Icon buttons of every style in one state.
    component IconRow: RowLayout {
        id: row
        required property string state
        readonly property var cells: {
            const list = []
            for (const style of [CYCardStyle.Surface, CYCardStyle.Outlined, CYCardStyle.Mint, CYCardStyle.Sky,
                                 CYCardStyle.Sand, CYCardStyle.Lilac, CYCardStyle.Danger])
                list.push({ style: style, state: row.state })
            return list
        }
        spacing: 18

        StateLabel {
            Layout.preferredWidth: 60
            text: row.state
        }

        Repeater {
            model: row.cells

            CYIconButton {
                required property var modelData
                systemImage: "doc.on.doc"
                style: modelData.style
                size: 40
                confirms: true
                hover: modelData.state === "hovered"
                done: modelData.state === "done"
            }
        }

        CYIconButton {
            systemImage: "ellipsis"
            size: 34
            hover: row.state === "hovered"
        }

        CYIconButton {
            systemImage: "trash"
            style: CYCardStyle.Danger
            size: 28
            hover: row.state === "hovered"
        }
    }

    RowLayout {
        spacing: 18

        Item { Layout.preferredWidth: 60 }
        Repeater {
            model: page.states
            StateLabel {
                required property string modelData
                Layout.preferredWidth: 200
                text: modelData
            }
        }
    }

    PillRow { name: "primary"; kind: CYPillButtonStyle.Primary }
    PillRow { name: "accent"; kind: CYPillButtonStyle.Accent }
    PillRow { name: "outline"; kind: CYPillButtonStyle.Outline }
    PillRow { name: "danger"; kind: CYPillButtonStyle.Danger }

    // Any control under the hover effect: a capsule chip, resting and hovered.
    RowLayout {
        spacing: 18

        StateLabel {
            Layout.preferredWidth: 60
            text: "hoverable"
        }

        Repeater {
            model: [false, true]

            Rectangle {
                required property bool modelData
                implicitWidth: chipText.implicitWidth + 24
                implicitHeight: 30
                radius: 15
                color: CYColor.sky

                CYText {
                    id: chipText
                    anchors.centerIn: parent
                    text: "OPENAI_API_KEY"
                    font: CYFont.mono(12, Font.DemiBold)
                    color: CYColor.onSky
                }

                CYHoverable {
                    scale: 1.05
                    dim: 0.06
                    hover: parent.modelData
                }
            }
        }
    }

    IconRow { state: "normal" }
    IconRow { state: "hovered" }
    IconRow { state: "done" }
}
